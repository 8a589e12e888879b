/*
 * Keeps a screen's components alive and runs its showing, closing and focus. Adopt stores each
 * component in creation order, and the destructor takes them down in reverse. ShowModal,
 * SetModalResult and Close share modal_ and modalResult_: a result closes the form, and Close
 * clears modal_, which ends the run. SetFocusTo moves active_ between controls and runs exit and
 * enter handlers that may themselves move it, so it rechecks active_ after each of them.
 * Destruction on request goes through the application's work queue.
 */
#include "platform/forms/Form.h"

#include "platform/forms/Application.h"
#include "platform/forms/detail/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace plat {

TForm::TForm() {
    SetTabStop(false);
    SetVisible(false);
    Application().RegisterForm(this);
}

// Both focus pointers are cleared before the components go, so a control that reports its own
// destruction matches neither and no change is announced from a dying form.
TForm::~TForm() {
    active_ = nullptr;
    initialFocus_ = nullptr;
    // Reverse creation order: children go before their containers.
    while (!components_.empty())
        components_.pop_back();
    Application().UnregisterForm(this);
}

// The name is checked before anything is stored, so a duplicate throws with the form unchanged and
// the component is destroyed with its pointer. Empty names skip the check and may repeat.
void TForm::Adopt(std::unique_ptr<TComponent> c, std::string name) {
    if (!name.empty() && FindComponent(name))
        throw std::logic_error("a component named " + name + " already exists on the form");
    c->owner_ = this;
    c->name_ = std::move(name);
    components_.push_back(std::move(c));
}

TComponent* TForm::FindComponent(std::string_view name) const {
    for (const auto& c : components_)
        if (detail::SameName(c->Name(), name))
            return c.get();
    return nullptr;
}

void TForm::SetFormStyle(TFormStyle s) {
    Assign(style_, s, TProperty::FormStyle);
}

void TForm::SetWindowState(TWindowState s) {
    Assign(windowState_, s, TProperty::WindowState);
}

void TForm::SetMenu(TMainMenu* m) {
    menu_ = m;
    Changed(TProperty::Menu);
}

void TForm::Show() {
    SetVisible(true);
    if (OnShow)
        OnShow(*this);
    // A focus that was placed while the form was built, or by OnShow, is kept; the initial focus
    // only fills an empty place.
    if (!active_ && initialFocus_ && initialFocus_->CanFocus())
        SetFocusTo(initialFocus_);
    if (OnActivate)
        OnActivate(*this);
}

int TForm::ShowModal() {
    modalResult_ = mrNone;
    Assign(modal_, true, TProperty::Modal);
    int result = mrNone;
    {
        // A release queued while the form runs waits until the caller is done with it.
        TApplication::TActionScope scope;
        // On an exception the form must stop being modal and visible before the error travels on,
        // or it would stay on screen with no run behind it.
        try {
            Show();
            result = Application().Interaction().ShowModal(*this);
        } catch (...) {
            Assign(modal_, false, TProperty::Modal);
            SetVisible(false);
            throw;
        }
        Assign(modal_, false, TProperty::Modal);
        SetVisible(false);
        // A result set on the form wins over the port's own return value, which counts only while
        // modalResult_ is still mrNone.
        if (modalResult_ != mrNone)
            result = modalResult_;
    }
    // Queued work may destroy this form, so the result is already in a local and no member is
    // touched afterwards. Inside an outer action the queue is left to that action.
    if (!Application().InAction())
        Application().ProcessMessages();
    return result;
}

void TForm::SetModalResult(int r) {
    modalResult_ = r;
    Changed(TProperty::ModalResult);
    if (modal_ && r != mrNone)
        Close();
}

void TForm::Close() {
    TCloseAction action = style_ == fsMDIChild ? caMinimize : caHide;
    // Set before OnClose, so the handler already sees mrCancel when a modal form is closed without
    // a result.
    if (modal_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    if (OnClose)
        OnClose(*this, action);
    switch (action) {
    // The result is withdrawn as well, so the modal run goes on and a later Close starts again
    // from mrNone.
    case caNone:
        modalResult_ = mrNone;
        return;
    case caMinimize:
        if (!modal_) {
            SetWindowState(wsMinimized);
            return;
        }
        [[fallthrough]];
    case caHide:
        break;
    case caFree:
        Release();
        break;
    }
    // The port's modal run ends when Modal turns false (announced, so a shell can leave its loop).
    Assign(modal_, false, TProperty::Modal);
    SetVisible(false);
}

// Destruction is queued because a handler of this form may still be on the call stack. The flag
// keeps a second call from queueing a second destruction.
void TForm::Release() {
    if (releasing_)
        return;
    releasing_ = true;
    TForm* self = this;
    Application().QueueWork([self] { Application().DestroyForm(self); });
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(*this);
}

void TForm::DoDestroy() {
    if (OnDestroy)
        OnDestroy(*this);
}

bool TForm::PreviewKeyDown(TKey& key, TShiftState shift) {
    if (keyPreview_ && OnKeyDown)
        OnKeyDown(*this, key, shift);
    return key != 0;
}

bool TForm::PreviewKeyPress(char32_t& key) {
    if (keyPreview_ && OnKeyPress)
        OnKeyPress(*this, key);
    return key != 0;
}

// ---------------------------------------------------------------- focus

void TForm::SetFocusTo(TWinControl* b) {
    if (!b || b->Form() != this || !b->CanFocus())
        throw EInvalidOperation("Não é possível focar um controle desabilitado ou invisível.");
    if (b == active_)
        return;
    // Reached when an exit handler calls back into this method. Only the target is recorded; the
    // outer call sees redirected_ and stops.
    if (exiting_) {
        // An exit handler chose where the focus goes: that wins over the move in progress.
        active_ = b;
        redirected_ = true;
        Changed(TProperty::ActiveControl);
        return;
    }
    TWinControl* a = active_;
    if (a) {
        // Clears exiting_ on return and on exception, and before the enter handlers below, so a
        // focus move made by one of those is a full move.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{exiting_};
        exiting_ = true;
        redirected_ = false;
        a->DoExit();
        if (redirected_ || active_ != a)
            return;
        // With A in panel P, B in panel Q and both panels on page X, P exits and the walk stops at
        // X because X contains B. Below, only Q is entered before B.
        for (TWinControl* c = a->Parent(); c && c != this && !c->Contains(b); c = c->Parent()) {
            c->DoExit();
            if (redirected_ || active_ != a)
                return;
        }
    }
    // An exit handler may have disabled or hidden the target.
    if (!b->CanFocus()) {
        return;
    }
    active_ = b;
    Changed(TProperty::ActiveControl);
    // The walk up from B finds the innermost container first, so the list is run backwards to
    // enter from the outside in.
    std::vector<TWinControl*> entered;
    for (TWinControl* c = b->Parent(); c && c != this && !(a && c->Contains(a)); c = c->Parent())
        entered.push_back(c);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        (*it)->DoEnter();
        if (active_ != b)
            return;
    }
    // A container taking the focus from one of its own controls already held it: no enter.
    if (!(a && b->Contains(a)))
        b->DoEnter();
}

void TForm::CheckFocus() {
    if (active_ && !active_->CanFocus()) {
        active_ = nullptr;
        Changed(TProperty::ActiveControl);
    }
}

void TForm::ControlDestroyed(const TWinControl* c) {
    if (initialFocus_ == c)
        initialFocus_ = nullptr;
    if (active_ == c) {
        active_ = nullptr;
        Changed(TProperty::ActiveControl);
    }
}

namespace {
// A container is listed before its own children. The stable sort keeps controls with equal tab
// order in the order of Children().
void CollectTabOrder(const TWinControl& w, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> kids;
    for (TControl* c : w.Children())
        if (auto* k = dynamic_cast<TWinControl*>(c))
            kids.push_back(k);
    std::stable_sort(kids.begin(), kids.end(),
                     [](TWinControl* x, TWinControl* y) { return x->TabOrder() < y->TabOrder(); });
    for (TWinControl* k : kids) {
        out.push_back(k);
        CollectTabOrder(*k, out);
    }
}
} // namespace

std::vector<TWinControl*> TForm::TabOrderList() const {
    std::vector<TWinControl*> out;
    CollectTabOrder(*this, out);
    return out;
}

void TForm::SelectNext(bool forward) {
    auto list = TabOrderList();
    if (list.empty())
        return;
    const int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == active_)
            start = i;
    // With nothing focused the start is chosen so that the first step lands on an end of the list:
    // for four controls, forward starts at 3 and tries 0, backward starts at 0 and tries 3.
    if (start < 0)
        start = forward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n: from 0 one
        // step back in four gives -1, then 3.
        int i = ((start + (forward ? step : -step)) % n + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c != active_ && c->TabStop() && c->CanFocus()) {
            SetFocusTo(c);
            return;
        }
    }
}

} // namespace plat
