/*
 * Selects the embedded SQL scripts for a database product and works out which tables, columns and
 * indexes a script creates. Both version queries walk the same table of files, and the number
 * before a name's first underscore is its version. ObjectsOf works on its own: it cuts the script
 * into upper-case words and matches only the words that open each statement.
 */
#include "db/Migrations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace zep::db {
namespace detail {
extern const TMigrationFile kMigrationFiles[];
}

namespace {

bool AppliesTo(std::string_view name, TProduct product) {
    const bool sqliteOnly = name.ends_with(".sqlite.sql");
    const bool pgOnly = name.ends_with(".postgresql.sql");
    if (product == TProduct::SQLite)
        return !pgOnly;
    return !sqliteOnly;
}

// "0012_x.sql" gives 12. The prefix is copied into a string because atoi needs a terminated text,
// which a view does not promise.
int VersionOf(std::string_view name) {
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos || underscore == 0)
        throw std::logic_error("migration file without a version: " + std::string(name));
    return std::atoi(std::string(name.substr(0, underscore)).c_str());
}

/// The script's words in upper case, comments left out; quoted texts and bodies are kept as
/// words, which is harmless since only statement openings are looked for.
std::vector<std::string> Words(std::string_view sql) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        // A moved-from string has no specified content, so it is emptied before the next word.
        word.clear();
    };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            flush();
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            flush();
            // The ";" is kept as a word because ObjectsOf finds statement starts by it.
            if (c == ';' || c == '(')
                words.emplace_back(1, c);
        }
    }
    // A script may end in the middle of a word, with no separator to flush it.
    flush();
    return words;
}

} // namespace

std::vector<TMigrationScript> MigrationsFor(TProduct product) {
    std::vector<TMigrationScript> out;
    // The entry with a null Name ends the table.
    for (const TMigrationFile* f = detail::kMigrationFiles; f->Name; ++f)
        if (AppliesTo(f->Name, product))
            out.push_back({f->Name, VersionOf(f->Name), f->Sql});
    // Names compare as text, so version order relies on prefixes of equal width: "0010" follows
    // "0009", but "10" would precede "9".
    std::sort(out.begin(), out.end(),
              [](const TMigrationScript& a, const TMigrationScript& b) { return a.Name < b.Name; });
    return out;
}

// Counts the files of both products, so it can exceed the last version MigrationsFor returns for
// one; 0 for an empty table.
int LatestVersion() {
    int latest = 0;
    for (const TMigrationFile* f = detail::kMigrationFiles; f->Name; ++f)
        latest = std::max(latest, VersionOf(f->Name));
    return latest;
}

TSchemaObjects ObjectsOf(std::string_view sql) {
    const std::vector<std::string> w = Words(sql);
    TSchemaObjects out;
    // Past the end it yields an empty word, so looking ahead needs no bounds checks.
    auto at = [&](std::size_t i) -> const std::string& {
        static const std::string none;
        return i < w.size() ? w[i] : none;
    };
    // Skips "IF NOT EXISTS" after a CREATE's object word.
    auto nameAfter = [&](std::size_t i) {
        if (at(i) == "IF" && at(i + 1) == "NOT" && at(i + 2) == "EXISTS")
            i += 3;
        return at(i);
    };
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool statementStart = i == 0 || w[i - 1] == ";";
        if (!statementStart)
            continue;
        if (at(i) == "CREATE" && at(i + 1) == "TABLE") {
            out.Tables.push_back(nameAfter(i + 2));
        } else if (at(i) == "CREATE" &&
                   (at(i + 1) == "INDEX" || (at(i + 1) == "UNIQUE" && at(i + 2) == "INDEX"))) {
            out.Indexes.push_back(nameAfter(i + (at(i + 1) == "UNIQUE" ? 3 : 2)));
        } else if (at(i) == "ALTER" && at(i + 1) == "TABLE" && at(i + 3) == "ADD") {
            // COLUMN is optional: "ALTER TABLE t ADD COLUMN c" has its name at i + 5, "ALTER TABLE
            // t ADD c" at i + 4; both give {"T", "C"}.
            const std::size_t col = at(i + 4) == "COLUMN" ? i + 5 : i + 4;
            out.Columns.emplace_back(at(i + 2), at(col));
        }
    }
    return out;
}

} // namespace zep::db
