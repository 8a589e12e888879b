/*
 * Helps a SQL driver on both sides of a statement: it orders the parameters before binding,
 * refuses text that holds a second statement, and turns column text into typed values afterwards.
 * In the SQLite driver, the type that FindDeclared supplies for a column is what ValueFromText
 * later converts to. The functions share no state; bad input leaves them as an exception,
 * EDatabaseMisuse for the caller's mistakes and ESqlError for stored data.
 */
#include "platform/sql/detail/ResultTyping.h"

#include "platform/data/Format.h"
#include "platform/sql/SqlError.h"

#include <charconv>
#include <cmath>

namespace plat::detail {

// Entry i belongs to placeholder i + 1 when the driver binds. The vector does not own the
// parameters.
std::vector<const TParam*> ParamsInOrder(const TScannedSql& scanned, const TParams& params) {
    std::vector<const TParam*> out;
    out.reserve(scanned.Names.size());
    for (const std::string& name : scanned.Names) {
        const TParam* p = params.FindParam(name);
        if (!p || !p->IsAssigned())
            throw EDatabaseMisuse("Parâmetro " + name + " não informado.");
        out.push_back(p);
    }
    return out;
}

// The first match wins. The pointer leads into declared, so it lasts only while that vector is
// unchanged.
const TFieldDef* FindDeclared(const std::vector<TFieldDef>& declared, std::string_view name) {
    const std::string key = UpperName(name);
    for (const TFieldDef& d : declared)
        if (UpperName(d.Name) == key)
            return &d;
    return nullptr;
}

namespace {

bool ParseNumber(std::string_view s, double& out) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // Requiring the whole text to be consumed rejects "12abc", where parsing stops after "12".
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// PostgreSQL writes "2024-01-05 10:11:12.123456+00" for a timestamp with time zone; the time as
// written (the session's zone) is the one the screens show.
std::string_view DropZone(std::string_view s) {
    if (s.size() <= 10)
        return s;
    // Starting at index 10 skips the date's own hyphens: "2024-01-05 10:11:12-03" is cut at index
    // 19.
    const std::size_t p = s.find_first_of("+-Z", 10);
    return p == std::string_view::npos ? s : s.substr(0, p);
}

} // namespace

TValue ValueFromText(std::string_view text, TFieldType type, const std::string& column) {
    // This comes before the switch, so an empty text in a String column is Null too.
    if (text.empty())
        return TValue();
    switch (type) {
    case TFieldType::String:
        return TValue(text);
    case TFieldType::Integer:
    case TFieldType::Float: {
        double d;
        if (!ParseNumber(text, d))
            throw ESqlError("O valor '" + std::string(text) + "' da coluna " + column +
                                " não é um número.",
                            {}, 0);
        return TValue(d);
    }
    case TFieldType::DateTime: {
        TDateTime d;
        if (!TryIsoToDateTime(DropZone(text), d))
            throw ESqlError("O valor '" + std::string(text) + "' da coluna " + column +
                                " não é uma data.",
                            {}, 0);
        return TValue(d);
    }
    }
    return TValue(text);
}

std::string NumberText(double d) {
    // Room for the fixed form of the largest double (309 digits).
    char buf[400];
    // Infinity equals its own truncation, so isfinite keeps it out of the fixed form.
    const bool whole = std::isfinite(d) && std::trunc(d) == d;
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

void RequireSingleStatement(std::string_view tail) {
    std::size_t i = 0;
    while (i < tail.size()) {
        const char c = tail[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
            ++i;
        } else if (tail.compare(i, 2, "--") == 0) {
            // Without a newline this is npos, which ends the loop.
            i = tail.find('\n', i);
        } else if (tail.compare(i, 2, "/*") == 0) {
            const std::size_t end = tail.find("*/", i + 2);
            i = end == std::string_view::npos ? tail.size() : end + 2;
        } else {
            throw EDatabaseMisuse("O comando SQL contém mais de uma instrução.");
        }
    }
}

} // namespace plat::detail
