/*
 * Keeps a screen's texts in their given order, with a map from each key to the position of its
 * first entry. SetItems rebuilds both together, which keeps the positions valid. Find is the one
 * lookup: Msg turns its empty result into an exception, and MsgFormat and ShowMsg get their text
 * through Msg, so an absent key throws there as well.
 */
#include "library/Messages.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

#include <stdexcept>

void TMessages::SetItems(const std::vector<std::string>& lines) {
    entries_.clear();
    index_.clear();
    entries_.reserve(lines.size());
    for (const std::string& line : lines) {
        const auto bar = line.find('|');
        Entry e;
        // Without a bar, find gives npos and the whole line becomes the key with an empty text;
        // Items then returns it with a bar added.
        e.Key = line.substr(0, bar);
        if (bar != std::string::npos)
            e.Text = line.substr(bar + 1);
        // The current size is the position the entry is about to take, so this must come before
        // the push_back, which also moves the key away.
        index_.emplace(e.Key, entries_.size()); // keeps an existing key: the first entry wins
        entries_.push_back(std::move(e));
    }
    Changed(plat::TProperty::Items);
}

std::vector<std::string> TMessages::Items() const {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const auto& e : entries_)
        lines.push_back(e.Key + "|" + e.Text);
    return lines;
}

std::optional<std::string> TMessages::Find(std::string_view key) const {
    const auto it = index_.find(key);
    if (it == index_.end())
        return std::nullopt;
    return entries_[it->second].Text;
}

std::string TMessages::Msg(std::string_view key) const {
    if (auto text = Find(key))
        return *std::move(text);
    const std::string owner = Owner() ? Owner()->Name() + "." : std::string();
    throw std::logic_error("message key \"" + std::string(key) + "\" is not in the catalogue " +
                           owner + Name());
}

std::string TMessages::MsgFormat(std::string_view key,
                                 const std::vector<std::string>& values) const {
    const std::string text = Msg(key);
    std::string out;
    std::size_t from = 0, used = 0;
    // Only the catalogue text is scanned, so a "%s" inside a value is inserted as it stands. "De
    // %s a %s" with "1" and "9" gives "De 1 a 9".
    for (auto at = text.find("%s"); at != std::string::npos; at = text.find("%s", from)) {
        // Stopping here leaves `from` ahead of the surplus placeholder, so the check after the
        // loop finds it.
        if (used == values.size())
            break;
        out.append(text, from, at - from).append(values[used++]);
        from = at + 2;
    }
    out.append(text, from);
    if (used != values.size() || text.find("%s", from) != std::string::npos)
        throw std::logic_error("message \"" + std::string(key) + "\" does not hold " +
                               std::to_string(values.size()) + " placeholders");
    return out;
}

int TMessages::ShowMsg(std::string_view key, TMsgDlgType type, unsigned buttons, int) const {
    plat::TMsgIcon icon = plat::TMsgIcon::Information;
    switch (type) {
    case mtWarning:
        icon = plat::TMsgIcon::Warning;
        break;
    case mtError:
        icon = plat::TMsgIcon::Error;
        break;
    case mtInformation:
        icon = plat::TMsgIcon::Information;
        break;
    case mtConfirmation:
        icon = plat::TMsgIcon::Confirmation;
        break;
    }
    // Either Yes or No alone brings up the pair; any other set, even an empty one, shows OK.
    const plat::TMsgButtons b =
        (buttons & (mbYes | mbNo)) ? plat::TMsgButtons::YesNo : plat::TMsgButtons::OK;
    const char* caption = type == mtConfirmation ? "Confirmação"
                          : type == mtError      ? "Erro"
                          : type == mtWarning    ? "Aviso"
                                                 : "Informação";
    // Msg is evaluated before the box opens, so an absent key throws without showing anything.
    return plat::Application().Interaction().MessageBox(Msg(key), caption, icon, b);
}
