/*
 * Keeps one Qt window per open form in a map keyed by the form's address. Sync opens windows for
 * forms newly shown, and RunModal opens one and spins a local event loop until its form hides or
 * goes. Open builds the window and hooks the view's two callbacks; from then on changes in the
 * form reach the window through Follow. In the other direction, the window passes closing and
 * state changes to the form instead of acting alone. Window and view are held by QPointer, so
 * either may be deleted by Qt first.
 */
#include "shell/FormWindows.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/UserActions.h"
#include "shell/FormView.h"
#include "shell/detail/QtMapping.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace shell {

namespace {

/// The operator's close of a window asks the form; the form's visibility closes the window.
template <class TBase> class TFormWindow : public TBase {
public:
    using TBase::TBase;
    QPointer<TFormView> View;

protected:
    // While the form is visible the event is refused and the form is asked instead; if it agrees,
    // it turns invisible and Follow hides the window. A window whose form is gone or already
    // hidden closes at once.
    void closeEvent(QCloseEvent* e) override {
        if (View && View->Form() && View->Form()->Visible()) {
            e->ignore();
            plat::TForm* f = View->Form();
            View->Act([f] { plat::TUser::Close(*f); });
            return;
        }
        e->accept();
    }
    /// The operator minimised, maximised or restored the window: the form's state says so,
    /// so that a later restore by the module is a change the window follows.
    void changeEvent(QEvent* e) override {
        TBase::changeEvent(e);
        if (e->type() != QEvent::WindowStateChange || !View || !View->Form())
            return;
        // The states are flags that can be combined, so minimised is tested first: a maximised
        // window that is then minimised counts as minimised.
        Qt::WindowStates s = this->windowState();
        View->Form()->SetWindowState(s & Qt::WindowMinimized   ? plat::wsMinimized
                                     : s & Qt::WindowMaximized ? plat::wsMaximized
                                                               : plat::wsNormal);
    }
};

using TMdiWindow = TFormWindow<QMdiSubWindow>;
using TTopWindow = TFormWindow<QWidget>;

// Compares addresses only and never dereferences f, so it may be asked about a form that has
// already been destroyed.
bool Alive(const plat::TForm* f) {
    const auto& forms = plat::Application().Forms();
    return std::find(forms.begin(), forms.end(), f) != forms.end();
}
} // namespace

TFormWindows::~TFormWindows() {
    // A window already deleted by its Qt parent reads as null here, and deleting null does
    // nothing.
    for (auto& [f, e] : windows_)
        delete e.Window.data();
}

// Uses find, because operator[] would add an empty entry and Sync would then take the form as
// already open.
TFormView* TFormWindows::ViewOf(const plat::TForm& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.View.data();
}

QWidget* TFormWindows::WindowOf(const plat::TForm& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.Window.data();
}

void TFormWindows::Sync() {
    // Copy: opening a window runs no model code, but the list is the model's.
    auto forms = plat::Application().Forms();
    // A form that was hidden keeps its entry, so showing it again goes through its callback and
    // Follow, not through here.
    for (plat::TForm* f : forms)
        if (f->Visible() && !f->Modal() && !windows_.count(f))
            Open(*f, false);
}

TFormWindows::TEntry& TFormWindows::Open(plat::TForm& form, bool modal) {
    // Map nodes do not move, so this reference survives the opening of other forms.
    TEntry& e = windows_[&form];
    auto* view = new TFormView(form);
    e.View = view;
    const auto& b = form.Bounds();
    if (!modal && form.FormStyle() == plat::fsMDIChild && mdi_) {
        auto* w = new TMdiWindow;
        w->View = view;
        w->setWidget(view);
        // Closing must leave the subwindow in existence, since the entry still refers to it and
        // the form may be shown again.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        mdi_->addSubWindow(w);
        if (b.Width > 0 && b.Height > 0) {
            w->resize(b.Width, b.Height);
            // The designed place, moved in as far as needed for the whole window to show.
            QSize area = mdi_->viewport()->size();
            // In an area 800 wide, a form 300 wide designed at 700 moves to 500. One 1000 wide
            // gives -200, which becomes 0, so the left edge stays in view.
            w->move(std::max(0, std::min(b.Left, area.width() - b.Width)),
                    std::max(0, std::min(b.Top, area.height() - b.Height)));
        }
        e.Window = w;
    } else {
        auto* w = new TTopWindow(nullptr, Qt::Window);
        w->View = view;
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        if (b.Width > 0 && b.Height > 0)
            w->resize(std::max(100, b.Width - 16), std::max(60, b.Height - 39));
        if (modal) {
            // Modality has to be set before the window is first shown, which happens in Follow
            // below.
            w->setWindowModality(Qt::ApplicationModal);
            PlaceOverOwner(*w);
        }
        e.Window = w;
    }
    e.Window->setWindowTitle(detail::Q(form.Caption()));
    const plat::TForm* key = &form;
    // The closure looks the entry up again on each call instead of keeping a reference, as the
    // entry may have been erased meanwhile.
    view->OnFormChanged = [this, key](plat::TProperty property) {
        auto it = windows_.find(key);
        if (it == windows_.end())
            return;
        if (property == plat::TProperty::Visible || property == plat::TProperty::WindowState)
            Follow(*key, it->second);
        else if (property == plat::TProperty::Caption)
            it->second.Window->setWindowTitle(detail::Q(key->Caption()));
    };
    // Here the form serves only as a key. The window is deleted later, not now, because it owns
    // the view whose callback is running.
    view->OnFormDestroyed = [this, key] {
        auto it = windows_.find(key);
        if (it == windows_.end())
            return;
        if (it->second.Window)
            it->second.Window->deleteLater();
        windows_.erase(it);
    };
    Follow(form, e);
    view->SyncFocus();
    return e;
}

void TFormWindows::PlaceOverOwner(QWidget& w) const {
    // A modal form opens centred over the window it interrupts, as a dialog box does, and stays
    // above it: the designed place of a top-level form means nothing on another desktop.
    QWidget* owner = mdi_ ? mdi_->window() : QApplication::activeWindow();
    if (!owner || &w == owner)
        return;
    // Asking for the id forces the native window into being; without it windowHandle() could be
    // null before the first show.
    w.winId();
    if (QWindow* handle = w.windowHandle(); handle && owner->windowHandle())
        handle->setTransientParent(owner->windowHandle());
    QRect area = owner->screen() ? owner->screen()->availableGeometry() : owner->frameGeometry();
    QRect frame(QPoint(), w.size());
    frame.moveCenter(owner->frameGeometry().center());
    // Right and bottom are limited first, left and top last, so an oversized window keeps its top
    // left corner visible: 2000 wide on a screen 1920 wide, it goes to -80 and then to 0.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    w.move(frame.topLeft());
}

void TFormWindows::Follow(const plat::TForm& form, TEntry& e) {
    QWidget* w = e.Window;
    if (!w)
        return;
    if (!form.Visible()) {
        w->hide();
        return;
    }
    switch (form.WindowState()) {
    case plat::wsMinimized:
        w->showMinimized();
        break;
    case plat::wsMaximized:
        w->showMaximized();
        break;
    case plat::wsNormal:
        w->showNormal();
        w->raise();
        // An MDI child is activated through its area; activateWindow works on top-level windows.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        else
            w->activateWindow();
        break;
    }
    if (e.View)
        e.View->SyncFocus();
}

int TFormWindows::RunModal(plat::TForm& form) {
    TEntry& e = Open(form, true);
    QPointer<QWidget> window = e.Window;
    QPointer<TFormView> view = e.View;
    QEventLoop loop;
    auto changed = view->OnFormChanged;
    view->OnFormChanged = [&loop, &form, changed, view](plat::TProperty property) {
        // Open's handler runs first, so the window is already hidden when the loop ends.
        if (changed)
            changed(property);
        if (property == plat::TProperty::Visible && view && view->Form() && !form.Visible())
            loop.quit();
    };
    auto destroyed = view->OnFormDestroyed;
    view->OnFormDestroyed = [&loop, destroyed] {
        if (destroyed)
            destroyed();
        loop.quit();
    };
    // A form that is already hidden would send no further change to end the loop.
    if (form.Visible())
        loop.exec();
    // Alive comes first: the form may have been destroyed during the loop, and only then is its
    // result left unread.
    bool alive = Alive(&form) && view && view->Form();
    int result = alive ? form.ModalResult() : int(plat::mrCancel);
    if (alive) {
        windows_.erase(&form);
        // Both closures refer to the local loop, while the view outlives this call until the
        // deferred deletion.
        view->OnFormChanged = nullptr;
        view->OnFormDestroyed = nullptr;
    }
    if (window)
        window->deleteLater();
    return result;
}

} // namespace shell
