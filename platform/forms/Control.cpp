#include "platform/forms/Control.h"

#include "platform/forms/Form.h"

#include <algorithm>

namespace plat {

// ---------------------------------------------------------------- TControl

TControl::~TControl() {
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
}

void TControl::SetParent(TWinControl* p) {
    if (p == parent_)
        return;
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
        parent_->ChildRemoved(*this);
    }
    parent_ = p;
    if (p) {
        if (auto* w = dynamic_cast<TWinControl*>(this)) {
            int n = 0;
            for (TControl* c : p->children_)
                if (c->IsWindowed())
                    ++n;
            w->tabOrder_ = n;
        }
        p->children_.push_back(this);
        p->ChildInserted(*this);
    }
    Changed("Parent");
    ReachabilityChanged();
}

TForm* TControl::Form() const {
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
    Assign(bounds_, b, "Bounds");
}

void TControl::SetAlign(TAlign a) {
    Assign(align_, a, "Align");
}

void TControl::SetEnabled(bool e) {
    if (Assign(enabled_, e, "Enabled"))
        ReachabilityChanged();
}

void TControl::SetVisible(bool v) {
    if (Assign(visible_, v, "Visible"))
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
    Assign(color_, c, "Color");
}

void TControl::SetFont(const TFont& f) {
    Assign(font_, f, "Font");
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
    Assign(hint_, std::move(h), "Hint");
}

void TControl::SetCaption(std::string c) {
    Assign(caption_, std::move(c), "Caption");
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
    if (TForm* f = Owner())
        f->ControlDestroyed(this);
}

void TWinControl::SetTabStop(bool t) {
    Assign(tabStop_, t, "TabStop");
}

void TWinControl::SetTabOrder(int t) {
    Assign(tabOrder_, t, "TabOrder");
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
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
    if (key != 0)
        DefaultKeyDown(key, shift);
}

void TWinControl::KeyPress(char32_t key) {
    if (OnKeyPress)
        OnKeyPress(*this, key);
    if (key != 0)
        ApplyChar(key);
}

bool TWinControl::WantsKey(TKey key, TShiftState) const {
    return key != vk::Tab;
}

} // namespace plat
