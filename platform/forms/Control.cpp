/*
 * Maintains the tree of controls, lays out aligned children and passes focus and key events to
 * handlers. Parent and child links are raw pointers kept in step by SetParent and the destructors.
 * Changes to parent, align, size or visibility lead to Realign, which sets child bounds through
 * SetBounds and so carries the layout down into nested containers. Changes to parent, enabled
 * state or visibility also make the form check its focus.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Form.h"

#include <algorithm>

namespace plat {

// ---------------------------------------------------------------- TControl

TControl::~TControl() {
    // The parent holds a raw pointer to this control, which would dangle if it stayed in the list.
    // ChildRemoved is not called on this path.
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
}

void TControl::SetParent(TWinControl* p) {
    if (p == parent_)
        return;
    // Remembered because the old container is laid out again only after the new links are in
    // place.
    TWinControl* old = parent_;
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
        parent_->ChildRemoved(*this);
    }
    parent_ = p;
    if (p) {
        if (auto* w = dynamic_cast<TWinControl*>(this)) {
            // Counted before this control is appended, so it goes last in tab order: a parent
            // holding a label and two edits gives it 2.
            int n = 0;
            for (TControl* c : p->children_)
                if (c->IsWindowed())
                    ++n;
            w->tabOrder_ = n;
        }
        p->children_.push_back(this);
        p->ChildInserted(*this);
    }
    if (align_ != alNone) {
        if (old)
            old->Realign();
        if (p)
            p->Realign();
    }
    Changed(TProperty::Parent);
    ReachabilityChanged();
}

TForm* TControl::Form() const {
    // A form has no owner, so it has to recognise itself before Owner() is consulted.
    if (auto* f = dynamic_cast<const TForm*>(this))
        return const_cast<TForm*>(f);
    return Owner();
}

bool TControl::Contains(const TControl* c) const {
    for (; c; c = c->parent_)
        if (c == this)
            return true;
    return false;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    TBounds b{left, top, width, height};
    // Compared now because Assign overwrites the old bounds.
    const bool resized = b.Width != bounds_.Width || b.Height != bounds_.Height;
    if (!Assign(bounds_, b, TProperty::Bounds))
        return;
    // While the parent is laying out, this call comes from its own pass and must not start
    // another. At other times an aligned child is put back into its slot.
    if (parent_ && align_ != alNone && !parent_->aligning_)
        parent_->Realign();
    // Children are placed in this container's coordinates, so a move without a resize leaves their
    // layout as it is.
    if (resized)
        if (auto* w = dynamic_cast<TWinControl*>(this))
            w->Realign();
}

void TControl::SetAlign(TAlign a) {
    if (Assign(align_, a, TProperty::Align) && parent_)
        parent_->Realign();
}

void TControl::SetEnabled(bool e) {
    if (Assign(enabled_, e, TProperty::Enabled))
        ReachabilityChanged();
}

void TControl::SetVisible(bool v) {
    if (!Assign(visible_, v, TProperty::Visible))
        return;
    // Needed for hiding as well as showing, since a hidden child gives its room back to its
    // siblings.
    if (parent_ && align_ != alNone)
        parent_->Realign();
    ReachabilityChanged();
}

bool TControl::Showing() const {
    return visible_ && (!parent_ || parent_->Showing());
}

bool TControl::EnabledInParents() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

void TControl::ReachabilityChanged() {
    if (TForm* f = Form())
        f->CheckFocus();
}

void TControl::SetColor(TColor c) {
    Assign(color_, c, TProperty::Color);
}

void TControl::SetFont(const TFont& f) {
    Assign(font_, f, TProperty::Font);
}

void TControl::SetFontBold(bool b) {
    TFont f = font_;
    f.Bold = b;
    SetFont(f);
}

void TControl::SetFontColor(TColor c) {
    TFont f = font_;
    f.Color = c;
    SetFont(f);
}

void TControl::SetHint(std::string h) {
    Assign(hint_, std::move(h), TProperty::Hint);
}

void TControl::SetCaption(std::string c) {
    Assign(caption_, std::move(c), TProperty::Caption);
}

void TControl::Click() {
    if (OnClick)
        OnClick(*this);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::~TWinControl() {
    // Children normally die first (a form destroys its components in reverse order); detach
    // any that outlive this container so they do not point at it.
    for (TControl* c : children_)
        c->parent_ = nullptr;
    // Owner() is used because Form() relies on a dynamic cast, and a form being destroyed has
    // already lost its form part here. Its owner is null, so it notifies nobody.
    if (TForm* f = Owner())
        f->ControlDestroyed(this);
}

void TWinControl::SetTabStop(bool t) {
    Assign(tabStop_, t, TProperty::TabStop);
}

void TWinControl::SetTabOrder(int t) {
    Assign(tabOrder_, t, TProperty::TabOrder);
}

bool TWinControl::CanFocus() const {
    return Reachable() && Form() != nullptr;
}

bool TWinControl::Focused() const {
    TForm* f = Form();
    return f && f->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TForm* f = Form();
    if (!f || !CanFocus())
        throw EInvalidOperation("Não é possível focar um controle desabilitado ou invisível.");
    f->SetFocusTo(this);
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(*this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(*this);
}

void TWinControl::KeyDown(TKey& key, TShiftState shift) {
    // Cleared for each key-down, so the flag describes only the latest keystroke; DefaultKeyDown
    // may set it again.
    keyPressSuppressed_ = false;
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
    if (key != 0)
        DefaultKeyDown(key, shift);
}

void TWinControl::KeyPress(char32_t key) {
    // The handler receives the local copy by reference, so it can replace the character as well as
    // zero it.
    if (OnKeyPress)
        OnKeyPress(*this, key);
    if (key != 0)
        ApplyChar(key);
}

bool TWinControl::WantsKey(TKey key, TShiftState) const {
    return key != vk::Tab;
}

// ---------------------------------------------------------------- layout

void TWinControl::Realign() {
    // Placing children changes bounds, and listeners to that may lead back here; the nested call
    // returns at once.
    if (aligning_)
        return;
    aligning_ = true;
    try {
        // The rectangle still free, shrunk by each placed child. In an 800 by 600 container, a top
        // child 30 high and a left child 100 wide leave 700 by 570 at (100, 30) for client
        // children.
        TBounds r = ClientRect();
        auto place = [](TControl* c, int l, int t, int w, int h) {
            // The free size can fall below zero: a left child 80 wide in a container 50 wide
            // leaves -30, which becomes a width of 0 here.
            c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
        };
        // Top and bottom go first and span the full width; left and right then share the height
        // between them.
        for (TAlign pass : {alTop, alBottom, alLeft, alRight}) {
            // Iterates over a copy because SetBounds runs listeners, which may change the child
            // list.
            for (TControl* c : std::vector<TControl*>(children_)) {
                if (c->Align() != pass || !c->Visible())
                    continue;
                const TBounds& b = c->Bounds();
                switch (pass) {
                case alTop:
                    place(c, r.Left, r.Top, r.Width, b.Height);
                    r.Top += b.Height;
                    r.Height -= b.Height;
                    break;
                case alBottom:
                    place(c, r.Left, r.Top + r.Height - b.Height, r.Width, b.Height);
                    r.Height -= b.Height;
                    break;
                case alLeft:
                    place(c, r.Left, r.Top, b.Width, r.Height);
                    r.Left += b.Width;
                    r.Width -= b.Width;
                    break;
                default:
                    place(c, r.Left + r.Width - b.Width, r.Top, b.Width, r.Height);
                    r.Width -= b.Width;
                    break;
                }
            }
        }
        // Client children do not shrink the rectangle, so several of them get the same area.
        for (TControl* c : std::vector<TControl*>(children_))
            if (c->Align() == alClient && c->Visible())
                place(c, r.Left, r.Top, r.Width, r.Height);
    } catch (...) {
        // Without this reset the guard at the top would block every later layout of the container.
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

} // namespace plat
