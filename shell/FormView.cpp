#include "shell/FormView.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/UserActions.h"
#include "shell/UserAction.h"
#include "shell/detail/ControlViews.h"
#include "shell/detail/QtMapping.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <set>

namespace shell {

using detail::Q;
using detail::TControlView;
using P = plat::TProperty;

namespace {
// The views that exist now: the constructor adds each one and the destructor takes it out.
// RefreshAll looks pointers up here to learn whether they still point to a view.
std::set<TFormView*>& LiveViews() {
    static std::set<TFormView*> views;
    return views;
}
} // namespace

/// Lives inside the view's property listener, so the form's destruction (which destroys its
/// listeners) tells the view that the form is gone.
class TFormView::TAliveToken {
public:
    explicit TAliveToken(TFormView* v) : view(v) {}
    ~TAliveToken() {
        // Null when the view goes first; its destructor clears the pointer so that removing the
        // listener does not call back into a half-destroyed view.
        if (view)
            view->FormDestroyed();
    }
    QPointer<TFormView> view;
};

TFormView::TFormView(plat::TForm& form, QWidget* parent) : QWidget(parent), form_(&form) {
    LiveViews().insert(this);
    setFocusPolicy(Qt::NoFocus);
    client_ = new QWidget(this);
    client_->setFocusPolicy(Qt::NoFocus);
    client_->installEventFilter(this);
    setWindowTitle(Q(form.Caption()));
    detail::ApplyLook(*client_, form, QPalette::Window, QPalette::WindowText);

    auto token = std::make_shared<TAliveToken>(this);
    // Only a weak reference is kept: the listener's closure must be the last owner, or the token
    // would outlive the form and not report its end.
    token_ = token;
    listener_ =
        form.AddPropertyListener([this, token](plat::TComponent& sender, plat::TProperty property) {
            if (token->view)
                PropertyChanged(sender, property);
        });
    BuildChildren(form);
    RebuildMenu();
    const auto& b = form.Bounds();
    if (b.Width > 0 && b.Height > 0)
        resize(b.Width, b.Height);
}

// The token is disarmed before the listener is removed, because removing it can destroy the
// closure and the token with it. The filters come off while watched_ still lists the widgets they
// are installed on.
TFormView::~TFormView() {
    LiveViews().erase(this);
    if (auto token = token_.lock())
        token->view = nullptr;
    for (auto& [w, v] : watched_)
        const_cast<QObject*>(w)->removeEventFilter(this);
    watched_.clear();
    views_.clear();
    if (form_)
        form_->RemovePropertyListener(listener_);
}

void TFormView::FormDestroyed() {
    // Cleared before the rest, so that events arriving during the teardown find no form and stop.
    form_ = nullptr;
    for (auto& [w, v] : watched_)
        const_cast<QObject*>(w)->removeEventFilter(this);
    watched_.clear();
    views_.clear(); // the views' controls are gone; their widgets stay until the view goes
    menuActions_.clear();
    if (OnFormDestroyed)
        OnFormDestroyed();
}

QWidget* TFormView::WidgetOf(const plat::TControl& c) const {
    if (&c == form_)
        return client_;
    auto it = views_.find(&c);
    return it == views_.end() ? nullptr : it->second->Widget();
}

QWidget* TFormView::FocusWidgetOf(const plat::TControl& c) const {
    auto it = views_.find(&c);
    return it == views_.end() ? nullptr : it->second->FocusWidget();
}

detail::TControlView* TFormView::ViewOf(const plat::TControl& c) const {
    auto it = views_.find(&c);
    return it == views_.end() ? nullptr : it->second.get();
}

QWidget* TFormView::AreaOf(const plat::TControl& container) const {
    if (&container == form_)
        return client_;
    auto* v = ViewOf(container);
    return v ? v->ChildArea() : nullptr;
}

// A control whose parent is not drawn gets no view here; BuildChildren picks it up when the
// parent's own view is built. The two methods call each other, so one call builds a whole subtree.
void TFormView::BuildView(plat::TControl& c) {
    plat::TWinControl* parent = c.Parent();
    if (!parent)
        return;
    QWidget* area = AreaOf(*parent);
    if (!area)
        return; // its container is not drawn (yet)
    auto view = detail::MakeControlView(*this, c, area);
    TControlView& ref = *view;
    // Registered before its children are built: AreaOf finds a parent's area through views_, so
    // children of an unregistered parent would be skipped.
    views_[&c] = std::move(view);
    if (auto* pv = ViewOf(*parent))
        pv->ChildAdded(ref);
    ref.Refresh({});
    BuildChildren(c);
}

void TFormView::BuildChildren(const plat::TControl& container) {
    auto* wc = dynamic_cast<const plat::TWinControl*>(&container);
    if (!wc)
        return;
    for (plat::TControl* child : wc->Children())
        if (!views_.count(child))
            BuildView(*child);
    LayoutChildren(container);
}

// Aligned children cut strips off r in the order of Children(), so of a top and a left child the
// one listed first gets its full edge. Hidden children take no space, and unaligned ones leave r
// as it is.
void TFormView::LayoutChildren(const plat::TControl& container) {
    auto* wc = dynamic_cast<const plat::TWinControl*>(&container);
    QWidget* area = AreaOf(container);
    if (!wc || !area || dynamic_cast<const plat::TPageControl*>(wc))
        return; // pages are placed by their page control
    QRect r = area->contentsRect();
    for (plat::TControl* child : wc->Children()) {
        auto* v = ViewOf(*child);
        if (!v || !child->Visible())
            continue;
        const auto& b = child->Bounds();
        QWidget* w = v->Widget();
        switch (child->Align()) {
        case plat::alNone:
            w->setGeometry(b.Left, b.Top, b.Width, b.Height);
            break;
        case plat::alTop:
            w->setGeometry(r.left(), r.top(), r.width(), b.Height);
            r.setTop(r.top() + b.Height);
            break;
        case plat::alBottom:
            // QRect::bottom() is the last row inside, not the one after it. In an area 100 high
            // starting at 0 it is 99, so a control 20 high goes to 99 + 1 - 20 = 80, and the new
            // bottom is 79.
            w->setGeometry(r.left(), r.bottom() + 1 - b.Height, r.width(), b.Height);
            r.setBottom(r.bottom() - b.Height);
            break;
        case plat::alLeft:
            w->setGeometry(r.left(), r.top(), b.Width, r.height());
            r.setLeft(r.left() + b.Width);
            break;
        case plat::alRight:
            w->setGeometry(r.right() + 1 - b.Width, r.top(), b.Width, r.height());
            r.setRight(r.right() - b.Width);
            break;
        // Waits for the second loop, since siblings listed later may still shrink r.
        case plat::alClient:
            break;
        }
    }
    // Client-aligned controls take what the others left.
    for (plat::TControl* child : wc->Children())
        if (auto* v = ViewOf(*child); v && child->Visible() && child->Align() == plat::alClient)
            v->Widget()->setGeometry(r);
}

void TFormView::Watch(QWidget* w, TControlView& view) {
    watched_[w] = &view;
    w->installEventFilter(this);
}

// Sorted by sender. The form is tested first because it is itself a control, but its look belongs
// to client_ and it has no entry in views_.
void TFormView::PropertyChanged(plat::TComponent& sender, plat::TProperty property) {
    if (!form_)
        return;
    if (&sender == form_) {
        switch (property) {
        case P::ActiveControl:
            SyncFocus();
            break;
        case P::Menu:
            RebuildMenu();
            break;
        case P::Caption:
            setWindowTitle(Q(form_->Caption()));
            break;
        case P::Enabled:
            client_->setEnabled(form_->Enabled());
            break;
        case P::Color:
        case P::Font:
            detail::ApplyLook(*client_, *form_, QPalette::Window, QPalette::WindowText);
            break;
        default:
            break;
        }
        if (OnFormChanged)
            OnFormChanged(property);
        return;
    }
    if (auto* item = dynamic_cast<plat::TMenuItem*>(&sender)) {
        MenuItemChanged(*item, property);
        return;
    }
    if (dynamic_cast<plat::TMainMenu*>(&sender)) {
        ScheduleMenuRebuild();
        return;
    }
    auto* c = dynamic_cast<plat::TControl*>(&sender);
    if (!c)
        return;
    auto* v = ViewOf(*c);
    if (property == P::Parent) {
        if (!v) {
            BuildView(*c);
        } else if (QWidget* area = c->Parent() ? AreaOf(*c->Parent()) : nullptr) {
            // QWidget::setParent hides the widget, so the view is refreshed from the model once it
            // sits in its new area.
            v->Widget()->setParent(area);
            v->Refresh({});
        }
        if (c->Parent())
            LayoutChildren(*c->Parent());
        return;
    }
    if (!v)
        return;
    v->Refresh(property);
    // These three decide how much room the siblings get, so the whole container is laid out again,
    // not just this control.
    if ((property == P::Bounds || property == P::Align || property == P::Visible) && c->Parent())
        LayoutChildren(*c->Parent());
    if (property == P::Visible || property == P::Enabled || property == P::ActivePage)
        SyncFocus(); // Qt moves its focus off a widget it hides; the model decides where it goes
}

// The form's view itself is the fallback when the model has no active control or the control's
// widget is hidden or disabled. Its NoFocus policy keeps out clicks and Tab, but not setFocus.
void TFormView::SyncFocus() {
    if (!form_)
        return;
    QWidget* target = this;
    if (plat::TWinControl* a = form_->ActiveControl())
        if (QWidget* w = FocusWidgetOf(*a); w && w->isVisibleTo(window()) && w->isEnabled())
            target = w;
    if (QApplication::focusWidget() == target || window()->focusWidget() == target)
        return;
    // In an active window setFocus delivers FocusIn at once; without the flag the event filter
    // would schedule another SyncFocus for the view's own move.
    syncing_ = true;
    target->setFocus(Qt::OtherFocusReason);
    syncing_ = false;
}

// The action may close forms and delete views, this one included, so what follows it is a static
// call that uses no member of this object.
void TFormView::Act(const std::function<void()>& action) {
    if (!form_)
        return;
    RunUserAction(action);
    RefreshAll();
}

void TFormView::RefreshAll() {
    // Copies: a refresh may delete views of forms destroyed meanwhile.
    auto views = LiveViews();
    for (TFormView* v : views) {
        if (!LiveViews().count(v) || !v->form_)
            continue;
        for (auto& [c, cv] : v->views_)
            cv->AfterAction();
        v->SyncFocus();
    }
}

bool TFormView::eventFilter(QObject* watched, QEvent* event) {
    if (!form_)
        return false;
    if (watched == client_) {
        if (event->type() == QEvent::Resize)
            LayoutChildren(*form_);
        return false;
    }
    auto it = watched_.find(watched);
    if (it == watched_.end())
        return false;
    TControlView* view = it->second;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (view->HandleEvent(watched, event))
            return true;
        return HandleKey(&view->Control(), *static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        auto* ime = static_cast<QInputMethodEvent*>(event);
        auto* wc = dynamic_cast<plat::TWinControl*>(&view->Control());
        if (wc && !ime->commitString().isEmpty() && wc->Focused()) {
            std::string text = detail::U8(ime->commitString());
            Act([wc, text] { plat::TUser::Type(*wc, text); });
        }
        return true;
    }
    case QEvent::FocusIn:
        // Qt gives its focus back by itself when a window or dialog goes (or hides a widget);
        // the model's focus did not move, so Qt's goes back to where the model has it.
        if (!syncing_) {
            QPointer<TFormView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->SyncFocus();
            });
        }
        return false;
    case QEvent::Resize:
        if (view->ChildArea() == watched)
            LayoutChildren(view->Control());
        return false;
    case QEvent::ContextMenu:
        return !view->HasContextMenu(); // no editing behind the model's back
    case QEvent::Drop:
    case QEvent::DragEnter:
        return true; // no editing behind the model's back
    default:
        return view->HandleEvent(watched, event);
    }
}

// Returns true on each path, so the watched widget never handles the key itself. The order
// matters: paste is tested before ModelKey can claim the combination, a label's accelerator before
// the key is pressed on the control, and typed text last, for keys that ModelKey does not map.
bool TFormView::HandleKey(plat::TControl* c, QKeyEvent& e) {
    // The operator works with the keyboard: as on the desktop, focused controls now mark their
    // focus (a page control's tabs, buttons), which the style draws only after keyboard use. The
    // model moves Qt's focus itself, so Qt does not learn of it from a Tab of its own.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    auto* wc = dynamic_cast<plat::TWinControl*>(c);
    if (!wc || form_->ActiveControl() != wc) {
        SyncFocus(); // a key for a control the model has not focused goes nowhere
        return true;
    }
    if (e.matches(QKeySequence::Paste)) {
        std::string text = detail::U8(QApplication::clipboard()->text());
        if (!text.empty())
            Act([wc, text] { plat::TUser::Type(*wc, text); });
        return true;
    }
    if (auto k = detail::ModelKey(e)) {
        plat::TForm* f = form_;
        if (plat::TWinControl* target = LabelTarget(k->Key, k->Shift)) {
            Act([target] { plat::TUser::Focus(*target); });
            return true;
        }
        // Ctrl+Tab goes to the control with its modifiers: it leaves even a grid.
        if (k->Key == plat::vk::Tab && !k->Shift.Ctrl)
            Act([f, k] { k->Shift.Shift ? plat::TUser::ShiftTab(*f) : plat::TUser::Tab(*f); });
        else
            Act([wc, k] { plat::TUser::PressKey(*wc, k->Key, k->Shift); });
        return true;
    }
    std::string text = detail::TypedText(e);
    if (!text.empty())
        Act([wc, text] { plat::TUser::Type(*wc, text); });
    return true; // nothing else edits a control by itself
}

plat::TWinControl* TFormView::LabelTarget(plat::TKey key, plat::TShiftState shift) const {
    // Alt and a label's accelerator letter focus the label's control, as a click into it does.
    if (!shift.Alt || shift.Ctrl || key > 0x7f || !std::isalnum(key))
        return nullptr;
    for (const auto& component : form_->Components()) {
        auto* label = dynamic_cast<plat::TLabel*>(component.get());
        if (!label || !label->FocusControl() || !label->Reachable())
            continue;
        char32_t a = plat::Accelerator(label->Caption());
        // The key is compared with an upper-case code: for the accelerator 'n' (0x6E) toupper
        // gives 0x4E, which matches the key 0x4E. A label whose control cannot take the focus is
        // passed over, so a later one with the same letter can still match.
        if (a < 0x80 && std::toupper(int(a)) == int(key) && label->FocusControl()->CanFocus())
            return label->FocusControl();
    }
    return nullptr;
}

bool TFormView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // focusNextPrevChild returns true, so QWidget::event would count a plain Tab as handled
        // and keyPressEvent would not see it.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void TFormView::keyPressEvent(QKeyEvent* e) {
    // Keys with the focus on the form itself: Tab finds the first control, shortcuts run.
    if (!form_)
        return;
    plat::TForm* f = form_;
    auto k = detail::ModelKey(*e);
    if (!k)
        return;
    if (k->Key == plat::vk::Tab) {
        Act([f, k] { k->Shift.Shift ? plat::TUser::ShiftTab(*f) : plat::TUser::Tab(*f); });
        return;
    }
    if (plat::TWinControl* target = LabelTarget(k->Key, k->Shift)) {
        Act([target] { plat::TUser::Focus(*target); });
        return;
    }
    // Menu shortcuts come last, so a label's accelerator wins over a menu item with the same keys.
    if (plat::TMainMenu* menu = f->Menu())
        if (plat::TMenuItem* item = menu->FindShortCut({k->Key, k->Shift}))
            Act([item] { plat::TUser::Click(*item); });
}

void TFormView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceAreas();
}

void TFormView::PlaceAreas() {
    int top = 0;
    // Tests isHidden rather than isVisible: before the window is shown isVisible is false even for
    // a bar that will appear, and the bar would get no room.
    if (menuBar_ && !menuBar_->isHidden()) {
        top = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, width(), top);
    }
    // With a bar 24 pixels high in a view 300 high, the area starts at 24 and is 276 high. A
    // change of its size reaches LayoutChildren through the event filter.
    client_->setGeometry(0, top, width(), height() - top);
}

// ---------------------------------------------------------------- menus

namespace {
QString MenuText(const plat::TMenuItem& item) {
    QString text = Q(item.Caption());
    // Qt menus show the text after a tab in the shortcut column. No shortcut is set on the
    // QAction, so the keys themselves stay with the model.
    if (!item.ShortCut().IsEmpty())
        text += '\t' + Q(plat::ShortCutText(item.ShortCut()));
    return text;
}
} // namespace

void TFormView::ScheduleMenuRebuild() {
    // Deferred: the change may come from the handler of an action of the menu being rebuilt.
    if (menuRebuildPending_)
        return;
    // Changes made until the timer fires share one rebuild: five items altered in one handler
    // rebuild the bar once.
    menuRebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        menuRebuildPending_ = false;
        RebuildMenu();
    });
}

void TFormView::MenuItemChanged(plat::TMenuItem& item, plat::TProperty property) {
    const plat::TMenuItem* root = &item;
    while (root->Parent())
        root = root->Parent();
    const auto& bar = form_->Menu() ? form_->Menu()->Items() : std::vector<plat::TMenuItem*>{};
    if (std::find(bar.begin(), bar.end(), root) == bar.end())
        return; // an item of a popup menu: read afresh each time its menu opens
    auto it = menuActions_.find(&item);
    if (it == menuActions_.end() || property == P::Items || property == P::Parent) {
        ScheduleMenuRebuild();
        return;
    }
    QAction* a = it->second;
    a->setText(MenuText(item));
    a->setEnabled(item.Enabled());
    a->setVisible(item.Visible());
}

void TFormView::AddPopupItems(QWidget& into, const std::vector<plat::TMenuItem*>& items) {
    AddMenuItems(&into, items, nullptr);
}

void TFormView::AddMenuItems(QWidget* into, const std::vector<plat::TMenuItem*>& items,
                             std::map<const plat::TMenuItem*, QAction*>* tracked) {
    for (plat::TMenuItem* item : items) {
        QAction* a = nullptr;
        if (item->Caption() == "-") {
            auto* m = qobject_cast<QMenu*>(into);
            a = m ? m->addSeparator() : nullptr;
        } else if (!item->Items().empty()) {
            auto* sub = new QMenu(Q(item->Caption()), into);
            AddMenuItems(sub, item->Items(), tracked);
            a = sub->menuAction();
            into->addAction(a);
        } else {
            a = new QAction(MenuText(*item), into);
            into->addAction(a);
            QObject::connect(a, &QAction::triggered, this,
                             [this, item] { Act([item] { plat::TUser::Click(*item); }); });
        }
        if (!a)
            continue;
        a->setEnabled(item->Enabled());
        a->setVisible(item->Visible());
        if (tracked)
            (*tracked)[item] = a;
    }
}

void TFormView::RebuildMenu() {
    menuActions_.clear();
    delete menuBar_;
    menuBar_ = nullptr;
    if (form_ && form_->Menu()) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        AddMenuItems(menuBar_, form_->Menu()->Items(), &menuActions_);
        menuBar_->show();
    }
    PlaceAreas();
}

} // namespace shell
