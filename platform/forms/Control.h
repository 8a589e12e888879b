#pragma once
/// Controls: the visual base class and the windowed controls that take the focus and keys.

#include "platform/data/Value.h"
#include "platform/forms/Component.h"
#include "platform/forms/Graphics.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class TControl;
class TWinControl;
class TPopupMenu;

/// Raised when code asks for something a control cannot do in its state, such as focusing a
/// disabled or invisible control.
class EInvalidOperation : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// Modifier keys held with a key.
struct TShiftState {
    /// The modifiers held.
    bool Shift = false, Ctrl = false, Alt = false;
    friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

/// Virtual key code; a key-down handler sets it to 0 to discard the key.
using TKey = std::uint16_t;

/// Virtual key codes the screens and the grid act on.
namespace vk {
inline constexpr TKey Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, PageUp = 33,
                      PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                      Insert = 45, Delete = 46, F2 = 113, F9 = 120;
/// The key code of a letter or digit key ('A'..'Z', '0'..'9').
constexpr TKey Char(char c) {
    return static_cast<TKey>(c >= 'a' && c <= 'z' ? c - 32 : c);
}
} // namespace vk

using TNotifyEvent = std::function<void(TControl& sender)>;
/// Key-down: the handler may zero `key` so nothing else sees it.
using TKeyEvent = std::function<void(TControl& sender, TKey& key, TShiftState shift)>;
/// Key-press: the handler may zero `key` to discard the character.
using TKeyPressEvent = std::function<void(TControl& sender, char32_t& key)>;

/// A visual element placed on a form. Labels and command buttons are plain controls: they never
/// take the focus, so clicking them does not leave the field being typed in.
class TControl : public TComponent {
public:
    TControl() = default;
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    /// Moves the control into another container (appended to its children).
    void SetParent(TWinControl* p);
    /// The form the control sits on: its owner, or the form itself for a form.
    TForm* Form() const;
    /// True when `c` is this control or lies inside it.
    bool Contains(const TControl* c) const;

    const TBounds& Bounds() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);

    bool Enabled() const { return enabled_; }
    /// Disabling the focused control, or a container holding it, drops the focus to the form
    /// without running exit or enter handlers.
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    /// Visible, and every container up to the form is showing (pages: only the active page).
    virtual bool Showing() const;
    /// Enabled together with every container up to the form.
    bool EnabledInParents() const;
    /// A person could reach it: showing and enabled all the way up.
    bool Reachable() const { return Showing() && EnabledInParents(); }

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& f);
    void SetFontBold(bool b);
    void SetFontColor(TColor c);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string h);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    /// The screen's entries of the control's context menu (nullptr: only the desktop's own).
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m) { popupMenu_ = m; }

    /// Runs the click handler (code's click; the operator's goes through TUser::Click).
    virtual void Click();
    TNotifyEvent OnClick;

protected:
    /// A control that is not windowed is never a focus target.
    virtual bool IsWindowed() const { return false; }
    /// Called after Enabled or Visible changed here or in a container above.
    void ReachabilityChanged();

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    TBounds bounds_;
    TAlign align_ = alNone;
    bool enabled_ = true;
    bool visible_ = true;
    TColor color_ = clBtnFace;
    TFont font_;
    std::string hint_;
    std::string caption_;
    TPopupMenu* popupMenu_ = nullptr;
};

/// A windowed control: holds children in order, takes the focus and receives keys.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    const std::vector<TControl*>& Children() const { return children_; }
    int ControlCount() const { return static_cast<int>(children_.size()); }
    TControl& Controls(int i) const { return *children_.at(static_cast<std::size_t>(i)); }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool t);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int t);

    /// Reachable and willing to take the focus.
    virtual bool CanFocus() const;
    /// True when this is the form's active control.
    bool Focused() const;
    /// Moves the form's focus here; throws EInvalidOperation when the control cannot take it.
    void SetFocus();

    /// Focus arrives at or leaves this control (containers: their children as a whole).
    TNotifyEvent OnEnter, OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // ---- what the form and the user actions call
    /// Focus arrives: the control's own work, then OnEnter.
    virtual void DoEnter();
    /// Focus leaves: the control's own work (data-aware controls write their text), then OnExit.
    /// An exception keeps the focus here.
    virtual void DoExit();
    /// A key pressed while focused: OnKeyDown, then the default handling of what is left.
    void KeyDown(TKey& key, TShiftState shift);
    /// True when the default handling of the last key-down did all that its keystroke means, so
    /// the character the key makes is not typed (see SuppressKeyPress).
    bool KeyPressSuppressed() const { return keyPressSuppressed_; }
    /// A character typed while focused: OnKeyPress, then (unless zeroed) the control's input.
    void KeyPress(char32_t key);
    /// True when the control handles this key itself (a grid with tabs wants Tab).
    virtual bool WantsKey(TKey key, TShiftState shift) const;

    /// Lays out the aligned children inside ClientRect(): top, bottom, left and right ones in
    /// child order from the edges inwards, then client ones in what remains. Invisible children
    /// take no room. Runs by itself when the container's size, or a child's align, size,
    /// visibility or parent changes.
    void Realign();
    /// The area the aligned children share, in the container's coordinates.
    virtual TBounds ClientRect() const { return {0, 0, Bounds().Width, Bounds().Height}; }

protected:
    bool IsWindowed() const override { return true; }
    /// Default key-down handling after OnKeyDown (edits move the caret, grids move cells).
    virtual void DefaultKeyDown(TKey& /*key*/, TShiftState /*shift*/) {}
    /// Called from DefaultKeyDown when the keystroke was a command (a grid's Ctrl+Return presses
    /// its cell's button): the character the key makes reaches no key-press handler.
    void SuppressKeyPress() { keyPressSuppressed_ = true; }
    /// What a character that survived the key-press handler does.
    virtual void ApplyChar(char32_t /*key*/) {}
    /// A child was placed in or taken out of this container.
    virtual void ChildInserted(TControl& /*c*/) {}
    virtual void ChildRemoved(TControl& /*c*/) {}

private:
    friend class TControl;
    bool aligning_ = false;
    std::vector<TControl*> children_;
    bool tabStop_ = true;
    int tabOrder_ = 0;
    bool keyPressSuppressed_ = false;
};

} // namespace plat
