/*
 * Compiles a mask string once into slots, one per position of the edit text, and answers later
 * questions by indexing them. The edit text and caret belong to the caller: Format and BlankText
 * build a text with one character per slot, TypeChar and Erase change it in place, and TextOf
 * turns it into the stored form. TypeChar and Erase write by slot index without looking at the
 * string's size, so under a mask they need a text as long as Length().
 */
#include "platform/forms/Mask.h"

#include "platform/forms/detail/Utf8.h"

#include <algorithm>

namespace plat {

namespace {
bool IsPictureChar(char32_t c) {
    switch (c) {
    case U'0':
    case U'9':
    case U'#':
    case U'L':
    case U'l':
    case U'A':
    case U'a':
    case U'C':
    case U'c':
        return true;
    default:
        return false;
    }
}

// 0xD7 and 0xF7 are the multiplication and division signs, which lie inside the accented range but
// are not letters.
bool IsLetter(char32_t c) {
    // ASCII letters and the accented Latin letters the operators type.
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
} // namespace

TEditMask::TEditMask(std::string_view mask) : source_(mask) {
    std::u32string m = detail::ToU32(mask);
    // Sections are split at the last two ';' so a literal ';' in the picture survives.
    std::u32string picture = m;
    std::size_t p2 = m.rfind(U';');
    // The test for p2 == 0 keeps p2 - 1 from wrapping round to npos, which would make rfind search
    // the whole string and find the same ';' again.
    std::size_t p1 =
        p2 == std::u32string::npos || p2 == 0 ? std::u32string::npos : m.rfind(U';', p2 - 1);
    // The middle section must be exactly one character. In "!99/99/0000;1;_" p1 is 11 and p2 is
    // 13, so the picture is the first 11 characters, '1' keeps the literals and '_' is the blank.
    // With nothing after the last ';' the default blank stays.
    if (p1 != std::u32string::npos && p2 - p1 == 2) {
        picture = m.substr(0, p1);
        saveLiterals_ = m[p1 + 1] != U'0';
        if (p2 + 1 < m.size())
            blank_ = m[p2 + 1];
    } else if (p2 != std::u32string::npos && p2 + 2 == m.size()) {
        // Two sections only: "00;0" has p2 = 2 and size 4, giving the picture "00" without stored
        // literals.
        picture = m.substr(0, p2);
        saveLiterals_ = m[p2 + 1] != U'0';
    }
    std::size_t i = 0;
    // Only a leading '!' is a flag. It takes no slot, so the date picture "!99/99/0000" has
    // Length() 10; further on, '!' is an ordinary literal.
    if (!picture.empty() && picture[0] == U'!') {
        dropLeadingBlanks_ = true;
        i = 1;
    }
    for (; i < picture.size(); ++i) {
        char32_t c = picture[i];
        Slot s;
        // A backslash that ends the picture has nothing to escape and falls through to become a
        // literal itself.
        if (c == U'\\' && i + 1 < picture.size()) {
            s.literal = true;
            s.ch = picture[++i];
        } else if (IsPictureChar(c)) {
            s.ch = c;
            s.required = c == U'0' || c == U'L' || c == U'A' || c == U'C';
        } else {
            s.literal = true;
            s.ch = c;
        }
        slots_.push_back(s);
    }
}

bool TEditMask::IsLiteral(int pos) const {
    return pos >= 0 && pos < Length() && slots_[static_cast<std::size_t>(pos)].literal;
}

std::u32string TEditMask::BlankText() const {
    std::u32string out;
    for (const auto& s : slots_)
        out.push_back(s.literal ? s.ch : blank_);
    return out;
}

// Positions outside the mask and literals accept nothing, which lets callers pass the result of
// NextEditable without checking it first. The default case serves 'C' and 'c', which take anything
// from the space upwards; digit and letter slots refuse a space.
bool TEditMask::Accepts(int pos, char32_t ch) const {
    if (pos < 0 || pos >= Length())
        return false;
    const Slot& s = slots_[static_cast<std::size_t>(pos)];
    if (s.literal)
        return false;
    switch (s.ch) {
    case U'0':
    case U'9':
        return IsDigit(ch);
    case U'#':
        return IsDigit(ch) || ch == U'+' || ch == U'-';
    case U'L':
    case U'l':
        return IsLetter(ch);
    case U'A':
    case U'a':
        return IsLetter(ch) || IsDigit(ch);
    default:
        return ch >= 32;
    }
}

int TEditMask::NextEditable(int pos) const {
    for (int i = std::max(pos, 0); i < Length(); ++i)
        if (!slots_[static_cast<std::size_t>(i)].literal)
            return i;
    return Length();
}

int TEditMask::PrevEditable(int pos) const {
    for (int i = std::min(pos, Length() - 1); i >= 0; --i)
        if (!slots_[static_cast<std::size_t>(i)].literal)
            return i;
    return -1;
}

// Literals come from the slots, not from editText, and never count as filled. Under
// "!99/99/0000;1;_" the edit text "_5/03/2004" becomes " 5/03/2004" and then "5/03/2004".
std::string TEditMask::TextOf(const std::u32string& editText) const {
    if (IsEmpty())
        return detail::ToU8(editText);
    std::u32string out;
    bool any = false;
    for (int i = 0; i < Length() && i < static_cast<int>(editText.size()); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        char32_t c = editText[static_cast<std::size_t>(i)];
        if (s.literal) {
            if (saveLiterals_)
                out.push_back(s.ch);
        } else if (c == blank_) {
            out.push_back(U' ');
        } else {
            out.push_back(c);
            any = true;
        }
    }
    // Without this an untouched date would read as its two slashes among spaces instead of as an
    // empty text.
    if (!any)
        return {};
    if (dropLeadingBlanks_) {
        std::size_t k = out.find_first_not_of(U' ');
        out.erase(0, k == std::u32string::npos ? out.size() : k);
    }
    return detail::ToU8(out);
}

std::u32string TEditMask::Format(std::string_view text) const {
    std::u32string t = detail::ToU32(text);
    std::u32string out = BlankText();
    if (IsEmpty())
        return t;
    // Position by position when the text carries the mask's literals where the mask has them.
    bool aligned = static_cast<int>(t.size()) == Length();
    // One mismatch anywhere rejects the whole alignment; spaces and blanks pass in any editable
    // position.
    for (int i = 0; aligned && i < Length(); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        char32_t c = t[static_cast<std::size_t>(i)];
        if (s.literal ? c != s.ch : !(c == U' ' || c == blank_ || Accepts(i, c)))
            aligned = false;
    }
    if (aligned) {
        for (int i = 0; i < Length(); ++i) {
            char32_t c = t[static_cast<std::size_t>(i)];
            if (!slots_[static_cast<std::size_t>(i)].literal)
                out[static_cast<std::size_t>(i)] = c == U' ' ? blank_ : c;
        }
        return out;
    }
    // Sequential fill: "05032004" has 8 characters against 10 slots, so its digits go to positions
    // 0, 1, 3, 4, 6, 7, 8 and 9, giving "05/03/2004".
    int pos = NextEditable(0);
    for (char32_t c : t) {
        if (pos >= Length())
            break;
        // The text's own literals (the "/" of a date) are skipped; the mask supplies them.
        bool isMaskLiteral = false;
        for (int i = 0; i < Length(); ++i)
            if (slots_[static_cast<std::size_t>(i)].literal &&
                slots_[static_cast<std::size_t>(i)].ch == c)
                isMaskLiteral = true;
        // A character that is a literal of the mask but also fits the current slot counts as data,
        // such as a '-' arriving at a '#' slot.
        if (isMaskLiteral && !Accepts(pos, c))
            continue;
        // A space uses up one position and leaves it blank, while a character that does not fit is
        // dropped and the position waits for the next one.
        if (c == U' ') {
            pos = NextEditable(pos + 1);
            continue;
        }
        if (Accepts(pos, c)) {
            out[static_cast<std::size_t>(pos)] = c;
            pos = NextEditable(pos + 1);
        }
    }
    return out;
}

// False means the text is unchanged, but the caret may still have moved over a literal, so callers
// must take the caret back in both cases.
bool TEditMask::TypeChar(std::u32string& editText, int& caret, char32_t ch) const {
    if (IsLiteral(caret) && editText[static_cast<std::size_t>(caret)] == ch) {
        caret = NextEditable(caret);
        return false;
    }
    // A caret on a literal slides to the next slot: in the date mask, '0' typed at caret 2 lands
    // in position 3 and leaves the caret at 4.
    int pos = NextEditable(caret);
    if (!Accepts(pos, ch))
        return false;
    // A typed blank is an empty position: the stored text cannot tell the two apart anyway.
    editText[static_cast<std::size_t>(pos)] = ch == U' ' ? blank_ : ch;
    caret = NextEditable(pos + 1);
    return true;
}

// Nothing shifts: one slot is blanked and the caret lands on it. Backspace at caret 3 of a date
// steps over the '/' and clears position 1.
bool TEditMask::Erase(std::u32string& editText, int& caret, bool backwards) const {
    int pos = backwards ? PrevEditable(caret - 1) : NextEditable(caret);
    if (pos < 0 || pos >= Length())
        return false;
    editText[static_cast<std::size_t>(pos)] = blank_;
    caret = pos;
    return true;
}

// A text shorter than the mask counts as blank in the positions it lacks. With "99/99/0000" only
// the four '0' positions are checked.
bool TEditMask::IsComplete(const std::u32string& editText) const {
    for (int i = 0; i < Length(); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.required && (i >= static_cast<int>(editText.size()) ||
                           editText[static_cast<std::size_t>(i)] == blank_))
            return false;
    }
    return true;
}

} // namespace plat
