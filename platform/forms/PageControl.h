#pragma once
/// Page controls (`pgc...`) and their pages (`tsh...`).

#include "platform/forms/Control.h"

#include <functional>

namespace plat {

class TPageControl;

/// One page; its controls are reachable only while it is the active page.
class TTabSheet : public TWinControl {
public:
    TTabSheet() { SetTabStop(false); }
    /// The page control holding this page (its parent).
    TPageControl* PageControl() const;
    int PageIndex() const;
    bool Showing() const override;
};

/// Pages with one active page. Setting the active page by code runs no handler; the
/// operator's change of page (ChangePage) runs OnChanging, which may refuse, then OnChange.
class TPageControl : public TWinControl {
public:
    /// The pages, in order.
    int PageCount() const;
    TTabSheet& Pages(int i) const;
    TTabSheet* ActivePage() const { return active_; }
    /// Brings a page to the front without running a handler (nullptr: none).
    void SetActivePage(TTabSheet* p);
    int ActivePageIndex() const;

    /// The operator's change of page (see class comment). Returns false when refused.
    bool ChangePage(TTabSheet& p);
    /// The nearest page after (or before) the active one that the operator can turn to
    /// (visible and enabled); nullptr when there is none that way.
    TTabSheet* NeighbourPage(bool forward) const;

    /// The operator is about to change page; clearing allowChange refuses it.
    std::function<void(TPageControl& sender, bool& allowChange)> OnChanging;
    /// The operator changed page.
    TNotifyEvent OnChange;

    /// Pages fill the page control below its row of tabs.
    TBounds ClientRect() const override {
        return {4, 24, Bounds().Width - 8, Bounds().Height - 28};
    }

protected:
    /// The first page placed in an empty page control becomes its active page.
    void ChildInserted(TControl& c) override;
    void ChildRemoved(TControl& c) override;

private:
    TTabSheet* active_ = nullptr;
};

} // namespace plat
