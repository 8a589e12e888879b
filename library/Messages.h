#pragma once
/// The message catalogue component (`msg...`): keyed texts of a screen.

#include "platform/forms/Component.h"
#include "platform/forms/Interaction.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The kind of a message dialog.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
using enum TMsgDlgType;
/// Buttons of a message dialog (a set: Yes and No, or OK).
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4 };

/// An ordered list of "key|text" entries held by one screen component.
///
/// The key is the part of a line before its first "|", the text everything after it, kept as is
/// (trailing blanks included). Keys are matched exactly: case and accents count. When a key
/// occurs more than once the first entry wins: the list is searched top to bottom, as the screens
/// have always read it. Later copies stay in the list.
class TMessages : public plat::TComponent {
public:
    /// Replaces the entries with these lines.
    void SetItems(const std::vector<std::string>& lines);
    /// The entries as "key|text" lines, in their order, duplicates included.
    std::vector<std::string> Items() const;
    std::size_t Count() const { return entries_.size(); }

    /// The text of the first entry with this key, or nothing when absent.
    std::optional<std::string> Find(std::string_view key) const;
    /// The text of the first entry with this key.
    /// @warning An absent key is a fault of the calling code (every key a screen asks for is in
    /// its catalogue), so it throws std::logic_error naming the key and the catalogue instead of
    /// showing the operator an empty message.
    std::string Msg(std::string_view key) const;
    /// The text of the first entry with this key, each "%s" in it replaced by the next value.
    /// @warning The values must match the placeholders one for one: a text with more or fewer
    /// is a fault of the calling code and throws std::logic_error, as an absent key does.
    std::string MsgFormat(std::string_view key, const std::vector<std::string>& values) const;
    /// Shows the entry's text in a message dialog of a type with a set of buttons and returns
    /// the button chosen (mrYes, 6, for Yes).
    int ShowMsg(std::string_view key, TMsgDlgType type, unsigned buttons,
                int helpContext = 0) const;

private:
    struct Entry {
        std::string Key, Text;
    };
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_; ///< key -> first entry
};
