#pragma once
// UTF-8 <-> code points for the text controls, which edit by character.

#include <string>
#include <string_view>

namespace plat::detail {

std::u32string ToU32(std::string_view s);
std::string ToU8(std::u32string_view s);
std::string ToU8(char32_t c);
/// Case-insensitive comparison of ASCII names (component and field names are ASCII).
bool SameName(std::string_view a, std::string_view b);

} // namespace plat::detail
