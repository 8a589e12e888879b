/*
 * Turns rows of cells into CSV text on a stream it does not own, so the stream must outlive the
 * writer. Row passes each cell through Field, which first marks formula-like text and then quotes,
 * so the apostrophe ends up inside the quotes: =1;2 becomes "'=1;2".
 */
#include "platform/data/CsvWriter.h"

#include <ostream>

namespace plat {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// A sign, then digits with "." and "," between them: what a spreadsheet reads as a number.
bool IsNumber(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    // A digit is required at both ends, so "-" alone or "1," is not a number, while "-1.234,5" is.
    if (s.empty() || !IsDigit(s.front()) || !IsDigit(s.back()))
        return false;
    for (char c : s)
        if (!IsDigit(c) && c != '.' && c != ',')
            return false;
    return true;
}

bool RunsAsFormula(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    const char c = s[first];
    const bool formulaStart =
        c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
    return formulaStart && !IsNumber(s.substr(first));
}

} // namespace

TCsvWriter::TCsvWriter(std::ostream& out) : out_(out) {
    out_ << kUtf8Bom;
}

void TCsvWriter::Row(const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out_ << ';';
        out_ << Field(cells[i]);
    }
    out_ << "\r\n";
}

std::string TCsvWriter::Field(std::string_view cell) {
    std::string text = RunsAsFormula(cell) ? "'" + std::string(cell) : std::string(cell);
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled, so a"b is written as "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace plat
