#pragma once
/// A screen's keyed message catalogue: every text the operator sees is found here by its key.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

/// One entry of a catalogue: the key and its text, exactly as written.
struct TMessageEntry {
    std::string Key;  ///< the part of the line before its first "|"
    std::string Text; ///< everything after it, trailing blanks included
};

/// An ordered list of "key|text" entries held by one screen component (`msgPadrao`).
///
/// The key is the part of a line before its first "|", the text everything after it, kept as is
/// (trailing blanks included). Keys are matched exactly: case and accents count. When a key
/// occurs more than once the first entry wins: the list is searched top to bottom as the screens
/// always read it, and on the batch screen the first "BEM_N_CAD" ("Não há Bens cadastrados.")
/// is the one that fits its only use, the empty asset list. Later copies stay in the list.
class TMessageCatalog {
public:
    /// Builds the catalogue of component `name` owned by the screen class `owner` from its lines.
    TMessageCatalog(std::string owner, std::string name, const std::vector<std::string>& lines);

    /// Component name, e.g. "msgPadrao".
    const std::string& Name() const { return name_; }
    /// The screen class that owns the component, e.g. "TfrmCadAuto".
    const std::string& Owner() const { return owner_; }
    /// "Owner.Name", for messages about the catalogue.
    std::string FullName() const { return owner_ + "." + name_; }

    /// Every entry in its written order, duplicate keys included.
    const std::vector<TMessageEntry>& Entries() const { return entries_; }
    /// The entries as "key|text" lines, as the form description writes them.
    std::vector<std::string> Lines() const;

    /// The text of the first entry with this key, or nothing when the key is absent.
    std::optional<std::string> Find(std::string_view key) const;
    /// True when some entry has this key.
    bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    /// The text of the first entry with this key.
    /// @warning An absent key is a fault of the calling code (every key the screens ask for is in
    /// their catalogue), so it throws std::logic_error naming the key and the catalogue instead
    /// of showing the operator an empty message.
    std::string Msg(std::string_view key) const;

private:
    std::string owner_;
    std::string name_;
    std::vector<TMessageEntry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_; ///< key -> first entry
};

} // namespace zep
