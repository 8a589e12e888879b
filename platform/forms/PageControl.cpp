/*
 * Derives the pages from the child controls on each call and stores only which one is active. Page
 * changes end in SetActivePage, which runs no handler; ChangePage wraps it with the operator's
 * handlers, and the child hooks keep the active page valid as pages come and go.
 */
#include "platform/forms/PageControl.h"

#include "platform/forms/Form.h"

namespace plat {

TPageControl* TTabSheet::PageControl() const {
    return dynamic_cast<TPageControl*>(Parent());
}

int TTabSheet::PageIndex() const {
    TPageControl* pc = PageControl();
    if (!pc)
        return -1;
    for (int i = 0; i < pc->PageCount(); ++i)
        if (&pc->Pages(i) == this)
            return i;
    return -1;
}

bool TTabSheet::Showing() const {
    TPageControl* pc = PageControl();
    return Visible() && pc && pc->ActivePage() == this && pc->Showing();
}

int TPageControl::PageCount() const {
    int n = 0;
    for (TControl* c : Children())
        if (dynamic_cast<TTabSheet*>(c))
            ++n;
    return n;
}

// Counts tab sheets only, so with children sheet, other, sheet, index 1 is the third child. A
// negative index throws too.
TTabSheet& TPageControl::Pages(int i) const {
    int n = 0;
    for (TControl* c : Children())
        if (auto* p = dynamic_cast<TTabSheet*>(c); p && n++ == i)
            return *p;
    throw std::out_of_range("page index out of range");
}

void TPageControl::SetActivePage(TTabSheet* p) {
    if (p == active_)
        return;
    if (p && p->PageControl() != this)
        throw std::logic_error("the page belongs to another page control");
    active_ = p;
    Changed(TProperty::ActivePage);
    // Controls of the page that went to the back can no longer hold the focus.
    if (TForm* f = Form())
        f->CheckFocus();
}

int TPageControl::ActivePageIndex() const {
    return active_ ? active_->PageIndex() : -1;
}

// Does not wrap around. With no active page the index is -1, so forward starts at page 0 and
// backward finds nothing.
TTabSheet* TPageControl::NeighbourPage(bool forward) const {
    const int step = forward ? 1 : -1;
    for (int i = ActivePageIndex() + step; i >= 0 && i < PageCount(); i += step)
        if (TTabSheet& p = Pages(i); p.Visible() && p.Enabled())
            return &p;
    return nullptr;
}

bool TPageControl::ChangePage(TTabSheet& p) {
    if (&p == active_)
        return true;
    bool allow = true;
    // Runs while the old page is still active, so the handler can examine the page being left.
    if (OnChanging)
        OnChanging(*this, allow);
    if (!allow)
        return false;
    SetActivePage(&p);
    if (OnChange)
        OnChange(*this);
    return true;
}

// The child's parent must already be set, or SetActivePage would throw for a foreign page.
void TPageControl::ChildInserted(TControl& c) {
    auto* p = dynamic_cast<TTabSheet*>(&c);
    if (!p)
        return;
    p->SetAlign(alClient); // every page takes the whole page area
    if (!active_)
        SetActivePage(p);
}

// The child must already be out of Children(), or Pages(0) could return the page being removed.
void TPageControl::ChildRemoved(TControl& c) {
    if (&c == active_) {
        active_ = nullptr;
        if (PageCount() > 0)
            SetActivePage(&Pages(0));
        else
            Changed(TProperty::ActivePage);
    }
}

} // namespace plat
