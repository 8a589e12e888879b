/*
 * Keeps menu trees as pointers to items it does not own, turns captions and shortcuts into text,
 * and finds the item a shortcut runs. SetParent links parent and child both ways, while the menus'
 * Add only appends a top-level item and leaves its parent unset.
 */
#include "platform/forms/Menu.h"

#include "platform/forms/detail/Utf8.h"

#include <algorithm>

namespace plat {

std::string ShortCutText(TShortCut s) {
    if (s.IsEmpty())
        return {};
    std::string out;
    if (s.Shift.Ctrl)
        out += "Ctrl+";
    if (s.Shift.Shift)
        out += "Shift+";
    if (s.Shift.Alt)
        out += "Alt+";
    // Letters and digits print as themselves, and the range around F2 gives F1 to F12: key F2 + 3
    // becomes 3 + 2, "F5". Other keys show their number after '#'.
    if ((s.Key >= 'A' && s.Key <= 'Z') || (s.Key >= '0' && s.Key <= '9'))
        out.push_back(static_cast<char>(s.Key));
    else if (s.Key >= vk::F2 - 1 && s.Key <= vk::F2 + 10)
        out += "F" + std::to_string(s.Key - vk::F2 + 2);
    else
        out += "#" + std::to_string(s.Key);
    return out;
}

char32_t Accelerator(const std::string& caption) {
    std::u32string c = detail::ToU32(caption);
    // Stops one short of the end, so a trailing '&' marks nothing. A doubled '&' is skipped whole:
    // "A&&B&C" gives 'C'.
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] != U'&')
            continue;
        if (c[i + 1] == U'&') {
            ++i;
            continue;
        }
        return c[i + 1];
    }
    return 0;
}

std::string StripAccelerator(const std::string& caption) {
    std::string out;
    // Bytes are enough here, as '&' never occurs inside a multi-byte UTF-8 character.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                out.push_back('&'), ++i;
            continue;
        }
        out.push_back(caption[i]);
    }
    return out;
}

void TMenuItem::SetCaption(std::string c) {
    caption_ = std::move(c);
    Changed(TProperty::Caption);
}

void TMenuItem::SetShortCut(TShortCut s) {
    shortCut_ = s;
    Changed(TProperty::ShortCut);
}

void TMenuItem::SetEnabled(bool e) {
    Assign(enabled_, e, TProperty::Enabled);
}

void TMenuItem::SetVisible(bool v) {
    Assign(visible_, v, TProperty::Visible);
}

bool TMenuItem::Reachable() const {
    for (const TMenuItem* m = this; m; m = m->parent_)
        if (!m->enabled_ || !m->visible_)
            return false;
    return true;
}

// Setting the same parent again moves the item to the end; nullptr detaches it.
void TMenuItem::SetParent(TMenuItem* p) {
    if (parent_)
        std::erase(parent_->items_, this);
    parent_ = p;
    if (p)
        p->items_.push_back(this);
    Changed(TProperty::Parent);
}

void TMenuItem::Click() {
    if (OnClick)
        OnClick(*this);
}

void TPopupMenu::Add(TMenuItem& item) {
    items_.push_back(&item);
    Changed(TProperty::Items);
}

void TPopupMenu::Popup() {
    if (OnPopup)
        OnPopup(*this);
}

void TMainMenu::Add(TMenuItem& item) {
    items_.push_back(&item);
    Changed(TProperty::Items);
}

namespace {
// Depth first, and the first match wins. Skipping a disabled or hidden item skips its whole
// subtree; the empty test keeps key 0 from matching items that have no shortcut.
TMenuItem* FindIn(const std::vector<TMenuItem*>& items, TShortCut s) {
    for (TMenuItem* m : items) {
        if (!m->Enabled() || !m->Visible())
            continue;
        if (!m->ShortCut().IsEmpty() && m->ShortCut() == s)
            return m;
        if (TMenuItem* sub = FindIn(m->Items(), s))
            return sub;
    }
    return nullptr;
}
} // namespace

TMenuItem* TMainMenu::FindShortCut(TShortCut s) const {
    return FindIn(items_, s);
}

} // namespace plat
