#pragma once
/// Main menus and menu items (`mnu...`): captions with accelerators, shortcuts, click.

#include "platform/forms/Component.h"
#include "platform/forms/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {

/// A key with modifiers that runs a menu item from anywhere on its form.
struct TShortCut {
    /// The key and its modifiers (Key 0: no shortcut).
    TKey Key = 0;
    TShiftState Shift;
    bool IsEmpty() const { return Key == 0; }
    friend bool operator==(const TShortCut&, const TShortCut&) = default;
};
/// Ctrl plus a letter key.
constexpr TShortCut CtrlKey(char letter) {
    return {vk::Char(letter), {false, true, false}};
}
/// The shortcut's text ("Ctrl+A").
std::string ShortCutText(TShortCut s);

/// The letter after '&' in a caption (0 when none): Alt plus that letter chooses the item.
char32_t Accelerator(const std::string& caption);
/// The caption without its '&' ("&&" stays as one '&').
std::string StripAccelerator(const std::string& caption);

/// A menu entry. Its shortcut and its click never move the focus.
class TMenuItem : public TComponent {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    /// Enabled and visible, with every parent item.
    bool Reachable() const;

    TMenuItem* Parent() const { return parent_; }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    /// Places this item under another (appended).
    void SetParent(TMenuItem* p);

    /// Runs the click handler.
    void Click();
    std::function<void(TMenuItem& sender)> OnClick;

private:
    std::string caption_;
    TShortCut shortCut_;
    bool enabled_ = true;
    bool visible_ = true;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

/// The menu a control opens on a right-click or the context-menu keys (`pm...`), below the
/// entries the desktop gives every grid.
class TPopupMenu : public TComponent {
public:
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem& item);
    /// Runs as the menu opens, so the items' state can follow the control's.
    std::function<void(TPopupMenu& sender)> OnPopup;
    void Popup();

private:
    std::vector<TMenuItem*> items_;
};

/// The menu bar of a form: its top-level items.
class TMainMenu : public TComponent {
public:
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem& item);
    /// The reachable item with this shortcut, nullptr when none.
    TMenuItem* FindShortCut(TShortCut s) const;

private:
    std::vector<TMenuItem*> items_;
};

} // namespace plat
