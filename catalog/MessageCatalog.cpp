/*
 * Splits message lines into an ordered list of entries and an index from each key to the position
 * of its first entry. Lookups go through the index, while listing walks the entries and so still
 * shows duplicates.
 */
#include "catalog/MessageCatalog.h"

#include <stdexcept>

namespace zep {

TMessageCatalog::TMessageCatalog(std::string owner, std::string name,
                                 const std::vector<std::string>& lines)
    : owner_(std::move(owner)), name_(std::move(name)) {
    entries_.reserve(lines.size());
    for (const std::string& line : lines) {
        // A line without "|" is a key with an empty text.
        const auto bar = line.find('|');
        TMessageEntry e;
        e.Key = line.substr(0, bar);
        if (bar != std::string::npos)
            e.Text = line.substr(bar + 1);
        // emplace keeps an existing key: the first entry wins.
        index_.emplace(e.Key, entries_.size());
        // Must follow the emplace above, which records the current size as this entry's position.
        entries_.push_back(std::move(e));
    }
}

std::vector<std::string> TMessageCatalog::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const auto& e : entries_)
        lines.push_back(e.Key + "|" + e.Text);
    // The bar is always written, so a line "X" read without one comes back as "X|".
    return lines;
}

std::optional<std::string> TMessageCatalog::Find(std::string_view key) const {
    const auto it = index_.find(key);
    if (it == index_.end())
        return std::nullopt;
    return entries_[it->second].Text;
}

std::string TMessageCatalog::Msg(std::string_view key) const {
    if (auto text = Find(key))
        return *std::move(text);
    throw std::logic_error("message key \"" + std::string(key) + "\" is not in the catalogue " +
                           FullName());
}

} // namespace zep
