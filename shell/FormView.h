#pragma once
/// The Qt drawing of one form of the forms model, generic over the kinds of controls.

#include "platform/forms/Component.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenuBar;

class QAction;

namespace plat {
struct TShiftState;
class TWinControl;
class TControl;
class TForm;
class TMenuItem;
} // namespace plat

namespace shell {

namespace detail {
class TControlView;
}

/// Draws a form and every control on it with one Qt widget per control, and keeps them current:
/// every property change the model announces is shown at once.
///
/// Input goes only one way: mouse and keys become the operator's actions (TUser) on the model,
/// and Qt's focus only ever follows the model's. Nothing on the widgets changes by itself: an
/// edit shows what the model's text is after the keystroke, a refused focus move leaves Qt's focus
/// where the model kept it, and a dialog taking and giving back Qt's focus runs no exit handler.
class TFormView : public QWidget {
public:
    explicit TFormView(plat::TForm& form, QWidget* parent = nullptr);
    ~TFormView() override;

    /// The form drawn; nullptr once the model has destroyed it.
    plat::TForm* Form() const { return form_; }
    /// The widget drawing a control (nullptr for one not drawn).
    QWidget* WidgetOf(const plat::TControl& c) const;
    /// The widget holding Qt's focus while the control has the model's focus.
    QWidget* FocusWidgetOf(const plat::TControl& c) const;
    /// The area the form's own controls sit in (below the menu bar).
    QWidget* ClientArea() const { return client_; }
    QMenuBar* MenuBar() const { return menuBar_; }

    /// Puts Qt's focus where the model has it: on the active control's widget, or on the form.
    void SyncFocus();
    /// Runs an operator's action and brings Qt in line afterwards (see RunUserAction).
    void Act(const std::function<void()>& action);
    /// After an action: every view shows what the model does not announce and puts Qt's focus
    /// where its form has it.
    static void RefreshAll();

    /// A property of the form itself changed (Visible, Caption, WindowState, Bounds,
    /// ModalResult): the window around the view follows it.
    std::function<void(plat::TProperty property)> OnFormChanged;
    /// The model destroyed the form; the view draws nothing any more and should be deleted.
    std::function<void()> OnFormDestroyed;

    // ---- for the control views
    /// Places the children of a container: aligned ones fill the area in order, the others go
    /// by their bounds.
    void LayoutChildren(const plat::TControl& container);
    /// Creates views for a container's children that have none yet.
    void BuildChildren(const plat::TControl& container);
    /// Routes the Qt events of `w` (keys, mouse, resizes) to the control view.
    void Watch(QWidget* w, detail::TControlView& view);
    /// The view of a control (nullptr when none).
    detail::TControlView* ViewOf(const plat::TControl& c) const;
    /// Adds a popup menu's items to a Qt menu open for the moment (a grid's context menu):
    /// choosing one is the operator's click on it.
    void AddPopupItems(QWidget& into, const std::vector<plat::TMenuItem*>& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Tab order is the model's: Qt never moves the focus between controls by itself.
    bool focusNextPrevChild(bool) override { return true; }
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    /// Tab with the focus on the form itself goes to keyPressEvent, not to Qt's focus chain.
    bool event(QEvent* e) override;

private:
    class TAliveToken;
    void PropertyChanged(plat::TComponent& sender, plat::TProperty property);
    void FormDestroyed();
    void BuildView(plat::TControl& c);
    QWidget* AreaOf(const plat::TControl& container) const;
    void PlaceAreas();
    void RebuildMenu();
    void ScheduleMenuRebuild();
    void MenuItemChanged(plat::TMenuItem& item, plat::TProperty property);
    /// Adds menu items as Qt actions; the menu bar's are kept in `tracked`, to follow the items.
    void AddMenuItems(QWidget* into, const std::vector<plat::TMenuItem*>& items,
                      std::map<const plat::TMenuItem*, QAction*>* tracked);
    bool HandleKey(plat::TControl* c, QKeyEvent& e);
    plat::TWinControl* LabelTarget(std::uint16_t key, plat::TShiftState shift) const;

    plat::TForm* form_;
    int listener_ = 0;
    std::weak_ptr<TAliveToken> token_;
    std::map<const plat::TMenuItem*, QAction*> menuActions_;
    bool menuRebuildPending_ = false;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::map<const plat::TControl*, std::unique_ptr<detail::TControlView>> views_;
    std::map<const QObject*, detail::TControlView*> watched_;
    bool syncing_ = false;
};

} // namespace shell
