#pragma once
/// Conversions both drivers share: parameter order, column typing, texts the products write.

#include "platform/data/Field.h"
#include "platform/sql/Params.h"
#include "platform/sql/detail/ParamScanner.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

/// Hashes std::string keys and looks them up by string_view, for maps keyed by statement text.
struct TTextHash : std::hash<std::string_view> {
    using is_transparent = void;
};

/// The parameters in placeholder order. A name without a set value (NULL counts as set) throws
/// EDatabaseMisuse naming it.
std::vector<const TParam*> ParamsInOrder(const TScannedSql& scanned, const TParams& params);

/// The declared field of a column (names compare case-insensitively), or nullptr.
const TFieldDef* FindDeclared(const std::vector<TFieldDef>& declared, std::string_view name);

/// A value of a column as the product wrote it in text, converted to a field type: numbers with
/// '.' as decimal point, dates as ISO-8601 ('T' or ' ' before the time, any fraction of seconds,
/// a zone suffix dropped). An empty text is Null; a text that does not convert throws
/// ESqlError naming the column (the stored data is at fault).
TValue ValueFromText(std::string_view text, TFieldType type, const std::string& column);

/// The shortest text with '.' that reads back to the same double; a whole number in fixed form
/// ("100000", never "1e+05", which an integer column refuses).
std::string NumberText(double d);

/// Throws unless nothing but blanks, comments and semicolons follows a statement: a driver that
/// ran only the first of several statements would drop the rest silently.
void RequireSingleStatement(std::string_view tail);

} // namespace plat::detail
