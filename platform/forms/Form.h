#pragma once
/// Forms: the window that owns a screen's controls and manages its focus.

#include "platform/forms/Control.h"
#include "platform/forms/Interaction.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

class TMainMenu;
class TMenuItem;

enum class TFormStyle { fsNormal, fsMDIChild };
using enum TFormStyle;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;
/// What a close does, as the close handler leaves it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

/// A form owns its components (controls, menus), finds them by name and holds the focus.
///
/// Focus moves from A to B run A's exit handler, then the exit handlers of the containers that
/// hold A but not B (innermost first), then the enter handlers of the containers that hold B but
/// not A (outermost first), then B's enter handler (unless B holds A: a container taking the focus
/// from its own control already had it). An exception from an exit handler stops the
/// move and propagates: the focus stays on A, or where the handler put it. A handler that moves
/// the focus while an exit runs wins: the pending move is dropped and no enter handler runs.
class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    // ---- components
    /// Creates a component owned by this form, named and placed in `parent` (nullptr: the form
    /// itself for controls; menu items take their parent item through AddMenuItem).
    template <class T> T& Add(std::string name, TWinControl* parent = nullptr) {
        auto c = std::make_unique<T>();
        T& ref = *c;
        Adopt(std::move(c), std::move(name));
        if constexpr (std::is_base_of_v<TControl, T>)
            ref.SetParent(parent ? parent : this);
        return ref;
    }
    /// Case-insensitive lookup by name; nullptr when there is none.
    TComponent* FindComponent(std::string_view name) const;
    template <class T> T* Find(std::string_view name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

    // ---- window
    TFormStyle FormStyle() const { return style_; }
    void SetFormStyle(TFormStyle s);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState s);
    /// The size and place the form was designed with (its bounds).
    void SetDesignBounds(int left, int top, int width, int height) {
        SetBounds(left, top, width, height);
    }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);

    /// Shows the form (modeless): visible, OnShow, then OnActivate.
    void Show();
    /// Runs the form modally through the interaction port; returns its modal result.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    /// Setting a non-zero result on a modal form closes it.
    void SetModalResult(int r);
    /// Closes the form: OnClose decides the action (default hide; free releases the form).
    void Close();
    /// Destroys the form once the work already queued has run (after the current action).
    void Release();
    /// A form counts as showing even before Show, so a screen can place its focus while it is
    /// being built.
    bool Showing() const override { return true; }

    // ---- focus
    /// The focused control, nullptr when the focus is on the form itself.
    TWinControl* ActiveControl() const { return active_; }
    /// Moves the focus (see the class comment); throws EInvalidOperation when `c` cannot take
    /// it.
    void SetFocusTo(TWinControl* c);
    /// Design-time initial focus: applied without handlers when the form is shown.
    void SetInitialFocus(TWinControl* c) { initialFocus_ = c; }
    /// Moves the focus to the next (or previous) control in tab order that can take it.
    void SelectNext(bool forward = true);
    /// Drops the focus to the form when the focused control can no longer take it (called when
    /// enabled, visible or the active page changes). Runs no handler.
    void CheckFocus();
    /// A control being destroyed gives the focus back to the form (no handler runs).
    void ControlDestroyed(const TWinControl* c);
    /// Windowed controls in tab order (depth first, children by tab order).
    std::vector<TWinControl*> TabOrderList() const;

    // ---- keys
    /// With key preview the form's own key handlers see every key before the focused control.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool p) { keyPreview_ = p; }
    /// Runs the form's key-down handler first when previewing; false when it zeroed the key.
    bool PreviewKeyDown(TKey& key, TShiftState shift);
    bool PreviewKeyPress(char32_t& key);

    // ---- events
    /// Creation (DoCreate), showing, activation, and destruction after a release.
    TNotifyEvent OnCreate, OnShow, OnActivate, OnDestroy;
    /// Closing: the handler may change the action (caNone keeps the form open).
    std::function<void(TForm& sender, TCloseAction& action)> OnClose;

    /// Runs OnDestroy; the application calls it before destroying a released form.
    void DoDestroy();
    /// Runs OnCreate (screens call it at the end of their construction).
    void DoCreate();

private:
    void Adopt(std::unique_ptr<TComponent> c, std::string name);
    bool CanFocus() const override { return false; }

    std::vector<std::unique_ptr<TComponent>> components_;
    TWinControl* active_ = nullptr;
    TWinControl* initialFocus_ = nullptr;
    bool exiting_ = false;
    bool redirected_ = false;
    TFormStyle style_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    TMainMenu* menu_ = nullptr;
    bool modal_ = false;
    int modalResult_ = mrNone;
    bool releasing_ = false;
    bool keyPreview_ = false;
};

} // namespace plat
