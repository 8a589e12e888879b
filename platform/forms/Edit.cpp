/*
 * Keeps the text as UTF-32 with a caret index, so positions and lengths count code points while
 * callers exchange UTF-8. Typed keys pass the control-character filter and BeginTyping, then edit
 * a copy of the text at the caret. That copy and any text set by code end in StoreText, the one
 * place that replaces text_, moves the caret with it and decides whether Change runs. The memo
 * reuses this path and only adds the line break.
 */
#include "platform/forms/Edit.h"
#include "platform/forms/detail/LookupKey.h"

#include "platform/forms/detail/Utf8.h"

#include <algorithm>

namespace plat {

TCustomEdit::TCustomEdit() {
    SetColor(clWindow);
}

std::string TCustomEdit::Text() const {
    return detail::ToU8(text_);
}

void TCustomEdit::SetText(std::string_view s, TChangeEvent ev) {
    std::u32string t = detail::ToU32(s);
    int caret = static_cast<int>(t.size());
    StoreText(std::move(t), caret, ev);
}

void TCustomEdit::StoreText(std::u32string t, int caret, TChangeEvent ev) {
    // Clamped against the incoming text and set before it is assigned, so a handler run by Change
    // already sees the new caret.
    caret_ = std::clamp(caret, 0, static_cast<int>(t.size()));
    if (Assign(text_, std::move(t), TProperty::Text) && ev == TChangeEvent::Fire)
        Change();
}

void TCustomEdit::SetMaxLength(int n) {
    maxLength_ = n;
    Changed(TProperty::MaxLength);
}

void TCustomEdit::SetReadOnly(bool r) {
    Assign(readOnly_, r, TProperty::ReadOnly);
}

void TCustomEdit::SetSelStart(int pos) {
    caret_ = std::clamp(pos, 0, static_cast<int>(text_.size()));
}

void TCustomEdit::DoEnter() {
    caret_ = static_cast<int>(text_.size());
    TWinControl::DoEnter();
}

void TCustomEdit::Change() {
    if (OnChange)
        OnChange(*this);
}

bool TCustomEdit::InsertAtCaret(char32_t ch) {
    // With a limit of 2, "AB" refuses a third character; a longer text set by code refuses typing
    // until it is shortened.
    if (const int limit = TypingLimit(); limit > 0 && static_cast<int>(text_.size()) >= limit)
        return false;
    std::u32string t = text_;
    t.insert(static_cast<std::size_t>(caret_), 1, ch);
    StoreText(std::move(t), caret_ + 1, TChangeEvent::Fire);
    return true;
}

bool TCustomEdit::DeleteAtCaret(bool backwards) {
    // With the caret at 2 in "abc", Backspace removes index 1 and Delete removes index 2.
    int at = backwards ? caret_ - 1 : caret_;
    if (at < 0 || at >= static_cast<int>(text_.size()))
        return false;
    std::u32string t = text_;
    t.erase(static_cast<std::size_t>(at), 1);
    StoreText(std::move(t), at, TChangeEvent::Fire);
    return true;
}

void TCustomEdit::ApplyChar(char32_t key) {
    if (key != 8 && key < 32)
        return; // control characters (Enter, Tab) change nothing in a single-line edit
    // Asked after the control-character filter, so an ignored key does not put a dataset into
    // edit.
    if (!BeginTyping())
        return;
    if (key == 8)
        DeleteAtCaret(true);
    else
        InsertAtCaret(key);
}

void TCustomEdit::DefaultKeyDown(TKey& key, TShiftState shift) {
    if (detail::ClickLookupOnItsKey(lookupButton_, key, shift))
        return;
    switch (key) {
    case vk::Left:
        SetSelStart(caret_ - 1);
        break;
    case vk::Right:
        SetSelStart(caret_ + 1);
        break;
    case vk::Home:
        SetSelStart(0);
        break;
    case vk::End:
        SetSelStart(static_cast<int>(text_.size()));
        break;
    case vk::Delete:
        if (!ReadOnly() && BeginTyping())
            DeleteAtCaret(false);
        break;
    default:
        break;
    }
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> out;
    std::string t = Text();
    std::size_t start = 0;
    while (true) {
        std::size_t nl = t.find('\n', start);
        out.push_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    // The loop yields one empty line for an empty text, which should count as no lines; "a\n"
    // still gives "a" and "".
    if (t.empty())
        out.clear();
    return out;
}

void TMemo::ApplyChar(char32_t key) {
    if (key != 13) {
        TCustomEdit::ApplyChar(key);
        return;
    }
    if (BeginTyping())
        InsertAtCaret(U'\n');
}

} // namespace plat
