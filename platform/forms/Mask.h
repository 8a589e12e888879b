#pragma once
/// The edit-mask language of masked edits, date edits and grid editors.
///
/// A mask has up to three sections separated by ';', as in "!99/99/0000;1;_":
///  - the picture: '0' a required digit, '9' an optional digit, '#' an optional digit or sign,
///    'L' a required letter, 'l' an optional letter, 'A' a required letter or digit, 'a' an
///    optional one, 'C' any required character, 'c' any optional one; '\\' makes the next character
///    a literal; every other character is a literal; a leading '!' drops leading blanks from the
///    stored text;
///  - '1' stores the literals in the text, '0' stores only the typed characters (default 1);
///  - the character shown in an empty position (default '_').

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TEditMask {
public:
    TEditMask() = default;
    explicit TEditMask(std::string_view mask);

    /// True when there is no mask (plain text).
    bool IsEmpty() const { return slots_.empty(); }
    const std::string& Source() const { return source_; }
    /// Number of positions of the edit text.
    int Length() const { return static_cast<int>(slots_.size()); }
    bool IsLiteral(int pos) const;
    /// The edit text of an empty edit: blanks in the editable positions, literals elsewhere.
    std::u32string BlankText() const;
    /// True when `ch` may go into the editable position `pos`.
    bool Accepts(int pos, char32_t ch) const;
    /// First editable position at or after `pos` (Length() when none).
    int NextEditable(int pos) const;
    /// Last editable position at or before `pos` (-1 when none).
    int PrevEditable(int pos) const;
    char32_t BlankChar() const { return blank_; }
    bool StoresLiterals() const { return saveLiterals_; }

    /// The text a masked control reports: literals kept or dropped as the mask says, empty
    /// positions as spaces, leading blanks dropped under '!'. An edit with no position filled
    /// reads as an empty text.
    std::string TextOf(const std::u32string& editText) const;
    /// Lays a text into the mask: a text that matches the picture position by position (literals
    /// included) is taken as is; otherwise its characters fill the editable positions in order,
    /// skipping the literals it contains. Characters that do not fit are dropped.
    std::u32string Format(std::string_view text) const;
    /// Types a character at the caret: the next literal is jumped over when typed, otherwise the
    /// character goes into the next editable position if it fits. Returns true when the text
    /// changed; the caret moves past what was typed.
    bool TypeChar(std::u32string& editText, int& caret, char32_t ch) const;
    /// Blanks the editable position before (backspace) or at (delete) the caret.
    bool Erase(std::u32string& editText, int& caret, bool backwards) const;
    /// True when every required position is filled.
    bool IsComplete(const std::u32string& editText) const;

private:
    struct Slot {
        bool literal = false;
        char32_t ch = 0; ///< the literal, or the picture character
        bool required = false;
    };
    std::string source_;
    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    bool dropLeadingBlanks_ = false;
    char32_t blank_ = U'_';
};

} // namespace plat
