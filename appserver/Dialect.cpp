/*
 * Chooses SQL text by database product; a set of texts travels as one JSON array, built by
 * ListParam and unpacked by the text of InList.
 */
#include "appserver/Dialect.h"

#include "platform/data/JsonWriter.h"

namespace zep::server {

std::string_view TDialect::InList() const {
    return product_ == plat::TDbProduct::SQLite
               ? "IN (SELECT value FROM json_each(?))"
               : "IN (SELECT jsonb_array_elements_text(CAST(? AS JSONB)))";
}

plat::TValue TDialect::ListParam(const std::set<std::string>& texts) {
    std::string json = "[";
    plat::TJsonWriter w(json);
    for (const std::string& t : texts) {
        // Only the bracket stands before the first text: {"a", "b"} gives ["a","b"], an empty set
        // [].
        if (json.size() > 1)
            w.Char(',');
        w.String(t);
    }
    w.Char(']');
    return plat::TValue(json);
}

std::string_view TDialect::ForUpdate() const {
    return product_ == plat::TDbProduct::PostgreSQL ? " FOR UPDATE" : "";
}

std::string_view TDialect::ForNoKeyUpdate() const {
    return product_ == plat::TDbProduct::PostgreSQL ? " FOR NO KEY UPDATE" : "";
}

} // namespace zep::server
