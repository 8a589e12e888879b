#pragma once
/// The system's one CSV form, for every file a spreadsheet program opens (the shell's "Exportar
/// CSV…", zep-batch's previews and reports).

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The byte-order mark a CSV file starts with: without it spreadsheet programs read the file in
/// the machine's legacy code page and the accents come out garbled.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// Writes rows of texts as spreadsheet programs here read them: UTF-8 after kUtf8Bom, ";" between
/// fields (the comma is the decimal separator), CR LF after each row.
///
/// A field is quoted when it holds ";", a quote or a line break. A text that a spreadsheet would
/// run as a formula (its first character, blanks aside, is "=", "+", "-", "@", a tab or a CR) is
/// written behind an apostrophe, which spreadsheets read as "this is text"; a number ("-1.234,5",
/// "+2") is no formula and stays a number.
class TCsvWriter {
public:
    /// Writes the byte-order mark.
    explicit TCsvWriter(std::ostream& out);

    /// One row, the cells in order.
    void Row(const std::vector<std::string>& cells);

    /// One cell as it is written.
    static std::string Field(std::string_view cell);

private:
    std::ostream& out_;
};

} // namespace plat
