#pragma once
// Where a form's controls land, placed the way the shell places them, and the faults of a form
// description: a control leaving its container, two overlapping, a tab order against the
// reading order.

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PageControl.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zeptest::layout {

using plat::alBottom;
using plat::alClient;
using plat::alLeft;
using plat::alRight;
using plat::alTop;
using plat::TBounds;
using plat::TControl;
using plat::TForm;
using plat::TPageControl;
using plat::TRect;
using plat::TWinControl;

/// Height of the menu bar above the client area, and the tabs and frame of a page control
/// around its pages' client area (generous for the desktop's style).
constexpr int kMenuHeight = 22, kTabsHeight = 26, kPageFrame = 4;

/// Resolves every control's rectangle: aligned children take their edge of what the earlier
/// ones left, in child order, and client-aligned ones the rest; pages fill their page control
/// less the tabs and frame.
class TLayout {
public:
    explicit TLayout(const TForm& form) {
        const TBounds& b = form.Bounds();
        rects_[&form] = {0, 0, b.Width, b.Height - kMenuHeight};
        Place(form, b.Width, b.Height - kMenuHeight);
    }
    const TRect& Of(const TControl* c) const { return rects_.at(c); }
    int ClientWidth(const TControl* c) const { return Of(c).Width(); }

private:
    void Place(const TWinControl& parent, int width, int height) {
        TRect free{0, 0, width, height};
        for (TControl* c : parent.Children()) {
            const TBounds& b = c->Bounds();
            TRect r{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
            if (dynamic_cast<const TPageControl*>(&parent)) {
                r = {kPageFrame, kTabsHeight, width - kPageFrame, height - kPageFrame};
            } else if (c->Align() == alTop) {
                r = {free.Left, free.Top, free.Right, free.Top + b.Height};
                free.Top += b.Height;
            } else if (c->Align() == alBottom) {
                r = {free.Left, free.Bottom - b.Height, free.Right, free.Bottom};
                free.Bottom -= b.Height;
            } else if (c->Align() == alLeft) {
                r = {free.Left, free.Top, free.Left + b.Width, free.Bottom};
                free.Left += b.Width;
            } else if (c->Align() == alRight) {
                r = {free.Right - b.Width, free.Top, free.Right, free.Bottom};
                free.Right -= b.Width;
            }
            rects_[c] = r;
        }
        for (TControl* c : parent.Children())
            if (c->Align() == alClient && !dynamic_cast<const TPageControl*>(&parent))
                rects_[c] = free;
        for (TControl* c : parent.Children())
            if (auto* w = dynamic_cast<const TWinControl*>(c))
                Place(*w, Of(c).Width(), Of(c).Height());
    }

    std::map<const TControl*, TRect> rects_;
};

/// Room a capital or a digit takes in the desktop's design font (its average letter is 6 px),
/// with a little to spare for another font of that width.
constexpr int kWideLetterWidth = 7;

/// True when the label's caption, capitals and digits throughout at the worst, fits its width.
inline bool CaptionFits(const plat::TLabel& label, const TLayout& layout) {
    const std::string& caption = label.Caption();
    std::size_t letters = 0;
    for (unsigned char c : caption)
        letters += (c & 0xC0) != 0x80;
    return static_cast<int>(letters) * kWideLetterWidth <= layout.Of(&label).Width();
}

inline bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
inline bool ReadsBefore(const TRect& a, const TRect& b) {
    return a.Top < b.Top || (a.Top == b.Top && a.Left < b.Left);
}
inline std::string Describe(const TControl* c, const TRect& r) {
    std::ostringstream s;
    s << c->Name() << " (" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height()
      << ")";
    return s.str();
}

/// Every fault of one container and, recursively, of the containers inside it.
inline void CheckContainer(const TWinControl& parent, const TLayout& layout,
                           std::vector<std::string>& faults) {
    const bool pages = dynamic_cast<const TPageControl*>(&parent) != nullptr;
    const TRect& area = layout.Of(&parent);
    const auto& kids = parent.Children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const TRect& r = layout.Of(kids[i]);
        if (r.Left < 0 || r.Top < 0 || r.Right > area.Width() || r.Bottom > area.Height() ||
            r.Width() <= 0 || r.Height() <= 0)
            faults.push_back(Describe(kids[i], r) + " leaves " + parent.Name());
        for (std::size_t j = i + 1; j < kids.size() && !pages; ++j)
            if (Overlap(r, layout.Of(kids[j])))
                faults.push_back(Describe(kids[i], r) + " overlaps " +
                                 Describe(kids[j], layout.Of(kids[j])));
    }
    if (!pages) {
        std::vector<const TWinControl*> order;
        for (TControl* c : kids)
            if (auto* w = dynamic_cast<const TWinControl*>(c))
                order.push_back(w);
        std::stable_sort(order.begin(), order.end(),
                         [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (!ReadsBefore(layout.Of(order[i - 1]), layout.Of(order[i])))
                faults.push_back("tab order: " + Describe(order[i - 1], layout.Of(order[i - 1])) +
                                 " before " + Describe(order[i], layout.Of(order[i])));
    }
    for (TControl* c : kids)
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            CheckContainer(*w, layout, faults);
}

/// Every fault of the form's description, one a line; empty when there is none.
inline std::string LayoutFaults(const TForm& form) {
    std::vector<std::string> faults;
    CheckContainer(form, TLayout(form), faults);
    std::string all;
    for (const auto& f : faults)
        all += f + "\n";
    return all;
}

} // namespace zeptest::layout
