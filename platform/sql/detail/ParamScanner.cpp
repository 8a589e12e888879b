#include "platform/sql/detail/ParamScanner.h"

#include "platform/sql/SqlError.h"

#include <algorithm>

namespace plat::detail {

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Index just past a run quoted by `close`, where a doubled closing character stands for itself;
// the end of the text when it never closes (the product then reports the error).
std::size_t SkipQuoted(std::string_view s, std::size_t i, char close, bool backslashEscapes) {
    for (++i; i < s.size(); ++i) {
        if (backslashEscapes && s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

std::size_t SkipBlockComment(std::string_view s, std::size_t i, bool nested) {
    int depth = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "/*") == 0) {
            if (depth == 0 || nested)
                ++depth;
            i += 2;
        } else if (s.compare(i, 2, "*/") == 0) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// A PostgreSQL dollar quote opens with $tag$ (the tag a name, possibly empty); returns the index
// past its closing tag, or i when no dollar quote starts here ($1 is a positional parameter).
std::size_t SkipDollarQuoted(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    if (j < s.size() && IsNameStart(s[j]))
        while (j < s.size() && IsNameChar(s[j]))
            ++j;
    if (j >= s.size() || s[j] != '$')
        return i;
    const std::string_view tag = s.substr(i, j - i + 1);
    const std::size_t end = s.find(tag, j + 1);
    return end == std::string_view::npos ? s.size() : end + tag.size();
}

} // namespace

std::string UpperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

TScannedSql Scan(std::string_view s, TPlaceholderStyle style, bool positional) {
    const bool pg = style == TPlaceholderStyle::PostgreSQL;
    TScannedSql out;
    out.Text.reserve(s.size() + 8);
    std::size_t i = 0;
    auto copyTo = [&](std::size_t end) {
        out.Text.append(s.substr(i, end - i));
        i = end;
    };
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\'') {
            // E'...' takes backslash escapes on PostgreSQL; the E must not end a longer name.
            const bool escapes = pg && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                                 (i < 2 || !IsNameChar(s[i - 2]));
            copyTo(SkipQuoted(s, i, '\'', escapes));
        } else if (c == '"') {
            copyTo(SkipQuoted(s, i, '"', false));
        } else if (!pg && c == '`') {
            copyTo(SkipQuoted(s, i, '`', false));
        } else if (!pg && c == '[') {
            const std::size_t end = s.find(']', i);
            copyTo(end == std::string_view::npos ? s.size() : end + 1);
        } else if (c == '-' && next == '-') {
            const std::size_t end = s.find('\n', i);
            copyTo(end == std::string_view::npos ? s.size() : end);
        } else if (c == '/' && next == '*') {
            copyTo(SkipBlockComment(s, i, pg));
        } else if (pg && c == '$' && (i == 0 || !IsNameChar(s[i - 1]))) {
            const std::size_t end = SkipDollarQuoted(s, i);
            copyTo(end == i ? i + 1 : end);
        } else if (c == ':' && next == ':') {
            copyTo(i + 2); // a cast: the type name after it is copied as a plain name
        } else if (positional && c == '?') {
            ++out.Marks;
            out.Text += pg ? '$' + std::to_string(out.Marks) : std::string("?");
            ++i;
        } else if (!positional && c == ':' && IsNameStart(next)) {
            std::size_t end = i + 1;
            while (end < s.size() && IsNameChar(s[end]))
                ++end;
            std::string name = UpperName(s.substr(i + 1, end - i - 1));
            auto it = std::find(out.Names.begin(), out.Names.end(), name);
            const std::size_t index = static_cast<std::size_t>(it - out.Names.begin()) + 1;
            if (it == out.Names.end())
                out.Names.push_back(std::move(name));
            out.Text += pg ? '$' : '?';
            out.Text += std::to_string(index);
            i = end;
        } else {
            // Names and numbers go in one piece, so a name ending in E never opens an E-string.
            std::size_t end = i + 1;
            if (IsNameChar(c))
                while (end < s.size() && IsNameChar(s[end]))
                    ++end;
            copyTo(end);
        }
    }
    return out;
}

} // namespace

TScannedSql ScanNamedParams(std::string_view s, TPlaceholderStyle style) {
    return Scan(s, style, false);
}

TScannedSql ScanPositionalParams(std::string_view s, TPlaceholderStyle style) {
    return Scan(s, style, true);
}

void RefuseNulInText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        throw ESqlError("Texto com caractere nulo não pode ser gravado no banco de dados.", "22021",
                        0);
}

} // namespace plat::detail
