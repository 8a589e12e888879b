#pragma once
/// Finds the named parameters of a statement and rewrites them into a product's placeholders.

#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

enum class TPlaceholderStyle {
    SQLite,     ///< ?1, ?2...; `[...]` and backquotes are identifiers
    PostgreSQL, ///< $1, $2...; `$tag$...$tag$`, E'...' strings and nested comments
};

struct TScannedSql {
    /// The statement with each `:NAME` replaced by its placeholder.
    std::string Text;
    /// The distinct names in order of first occurrence, upper case; placeholder i+1 is Names[i].
    std::vector<std::string> Names;
    /// The number of `?` marks (ScanPositionalParams only).
    int Marks = 0;
};

/// Replaces every `:NAME` outside quoted text, quoted identifiers and comments with the
/// placeholder of its name (one per distinct name, case-insensitive). `::` (a cast) and a colon
/// not followed by a name are left as they are.
TScannedSql ScanNamedParams(std::string_view sql, TPlaceholderStyle style);

/// Counts the `?` marks outside quoted text, quoted identifiers and comments and, on PostgreSQL,
/// numbers them $1, $2...; `:NAME` is left as it is.
TScannedSql ScanPositionalParams(std::string_view sql, TPlaceholderStyle style);

/// Refuses a text holding a NUL character with an ESqlError of kind InvalidText. PostgreSQL would
/// store the text cut at the NUL and SQLite whole, so neither gets it.
void RefuseNulInText(std::string_view text);

/// ASCII upper case, for parameter names.
std::string UpperName(std::string_view s);

} // namespace plat::detail
