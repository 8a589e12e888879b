/*
 * Keeps the full masked line, literals and blanks included, in text_, while Text and SetText
 * convert from and to the stored form through the mask. Typing and deleting work on copies of the
 * text and caret, which reach StoreText only when the mask accepted the change. Without a mask the
 * work goes to TCustomEdit or a plain conversion. The date edit sets its mask on construction and
 * converts dates through the same text calls.
 */
#include "platform/forms/MaskEdit.h"

#include "platform/data/Format.h"
#include "platform/forms/detail/Utf8.h"

namespace plat {

void TMaskEdit::SetEditMask(std::string_view mask) {
    if (mask == mask_.Source())
        return;
    // Must be read before mask_ is replaced, because Text() interprets text_ through the current
    // mask.
    std::string current = Text();
    mask_ = TEditMask(mask);
    // The text stays what it was; only its presentation follows the new mask.
    text_ = mask_.IsEmpty() ? detail::ToU32(current) : mask_.Format(current);
    caret_ = mask_.IsEmpty() ? static_cast<int>(text_.size()) : mask_.NextEditable(0);
    Changed(TProperty::EditMask);
}

std::string TMaskEdit::EditText() const {
    return detail::ToU8(text_);
}

std::string TMaskEdit::Text() const {
    return mask_.IsEmpty() ? detail::ToU8(text_) : mask_.TextOf(text_);
}

void TMaskEdit::SetText(std::string_view s, TChangeEvent ev) {
    if (mask_.IsEmpty()) {
        TCustomEdit::SetText(s, ev);
        return;
    }
    std::u32string t = mask_.Format(s);
    StoreText(std::move(t), mask_.NextEditable(0), ev);
}

bool TMaskEdit::IsEmptyText() const {
    if (mask_.IsEmpty())
        return text_.empty();
    // Compares the whole line, so a single filled position makes it differ.
    return text_ == mask_.BlankText();
}

void TMaskEdit::DoEnter() {
    if (mask_.IsEmpty()) {
        TCustomEdit::DoEnter();
        return;
    }
    // The masked path calls TWinControl::DoEnter directly, so TCustomEdit's own entry step does
    // not run.
    caret_ = mask_.NextEditable(0);
    TWinControl::DoEnter();
}

bool TMaskEdit::InsertAtCaret(char32_t ch) {
    if (mask_.IsEmpty())
        return TCustomEdit::InsertAtCaret(ch);
    std::u32string t = text_;
    int caret = caret_;
    if (!mask_.TypeChar(t, caret, ch)) {
        // Typing a literal changes no text but moves the caret, which is kept here without going
        // through StoreText.
        caret_ = caret;
        return false;
    }
    StoreText(std::move(t), caret, TChangeEvent::Fire);
    return true;
}

bool TMaskEdit::DeleteAtCaret(bool backwards) {
    if (mask_.IsEmpty())
        return TCustomEdit::DeleteAtCaret(backwards);
    std::u32string t = text_;
    int caret = caret_;
    if (!mask_.Erase(t, caret, backwards))
        return false;
    StoreText(std::move(t), caret, TChangeEvent::Fire);
    return true;
}

TDateEdit::TDateEdit() {
    SetEditMask(DateMask);
}

TDateTime TDateEdit::Date() const {
    // An empty edit is answered before conversion, so it yields the zero date rather than a
    // conversion error.
    if (IsEmptyText())
        return TDateTime();
    return TextToDateTime(Text());
}

void TDateEdit::SetDate(TDateTime d, TChangeEvent ev) {
    // The zero date becomes an empty string, which Format lays out as blanks and literals.
    SetText(d.IsZero() ? std::string() : DateToText(d), ev);
}

void TDateEdit::CheckValidDate() const {
    if (IsEmptyText())
        return;
    TDateTime d;
    if (!TryTextToDateTime(Text(), d))
        throw EConvertError("'" + EditText() + "' não é uma data válida.");
}

} // namespace plat
