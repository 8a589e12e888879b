/*
 * Builds a form of aligned panels, a page control and one unaligned panel, then sizes it, hides a
 * panel and sizes it again, reading the children's bounds straight after each step because layout
 * runs at once.
 */
#include "platform/forms/Form.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

TBounds B(int l, int t, int w, int h) {
    return {l, t, w, h};
}

TEST(Layout, AlignedChildrenShareTheClientAreaFromTheEdgesInwards) {
    TForm form;
    auto& top = form.Add<TPanel>("panTop");
    top.SetBounds(0, 0, 10, 30);
    top.SetAlign(alTop);
    // Added before the bottom and left panels, yet it gets what they leave over: alClient is
    // settled after the edges, whatever the order of creation.
    auto& client = form.Add<TPageControl>("pgc");
    client.SetAlign(alClient);
    auto& bottom = form.Add<TPanel>("panBottom");
    bottom.SetBounds(0, 0, 10, 20);
    bottom.SetAlign(alBottom);
    auto& left = form.Add<TPanel>("panLeft");
    left.SetBounds(0, 0, 50, 10);
    left.SetAlign(alLeft);
    auto& fixed = form.Add<TPanel>("panFixed");
    fixed.SetBounds(7, 8, 9, 10);
    auto& page = form.Add<TTabSheet>("tsh", &client);

    form.SetBounds(100, 100, 400, 300);
    EXPECT_EQ(top.Bounds(), B(0, 0, 400, 30));
    EXPECT_EQ(bottom.Bounds(), B(0, 280, 400, 20));
    EXPECT_EQ(left.Bounds(), B(0, 30, 50, 250));
    EXPECT_EQ(client.Bounds(), B(50, 30, 350, 250));
    // Relative to the page control: 4 is lost at the left, right and bottom and 24 at the top, so
    // 350 - 8 = 342 and 250 - 28 = 222.
    EXPECT_EQ(page.Bounds(), B(4, 24, 342, 222)) << "pages fill the page control below the tabs";
    EXPECT_EQ(fixed.Bounds(), B(7, 8, 9, 10)) << "unaligned controls keep their bounds";

    // An invisible aligned control takes no room; a resize lays everything out again.
    top.SetVisible(false);
    EXPECT_EQ(left.Bounds(), B(0, 0, 50, 280));
    form.SetBounds(100, 100, 500, 300);
    EXPECT_EQ(client.Bounds(), B(50, 0, 450, 280));
}

} // namespace
