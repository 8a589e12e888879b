/*
 * Brings codes and numbers to their stored widths by padding, leaving longer ones uncut.
 */
#include "appserver/Codes.h"

#include <algorithm>

namespace zep::server {

std::string Ajusta(std::string_view code, int width) {
    const auto first = code.find_first_not_of(" \t");
    // A blank code stays empty instead of turning into zeros.
    if (first == std::string_view::npos)
        return {};
    const auto last = code.find_last_not_of(" \t");
    std::string out(code.substr(first, last - first + 1));
    const bool digits =
        std::all_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At width 6, "42" becomes "000042", while "A7" stays as it is.
    if (digits && static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<std::size_t>(width) - out.size(), '0');
    return out;
}

std::string ZeroPad(long long number, int width) {
    std::string s = std::to_string(number);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

} // namespace zep::server
