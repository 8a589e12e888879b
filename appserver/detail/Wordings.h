#pragma once
/// The screens' catalogue texts that the server's own refusals repeat. The server does not link
/// the screens' catalogues, so it holds these texts itself, byte for byte; a test keeps them
/// equal to the catalogue.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep::server::detail {

/// Every catalogue text the server uses, by the catalogue's key.
const std::vector<std::pair<std::string_view, std::string_view>>& CatalogueWordings();

/// The text of a key.
/// @warning Throws std::logic_error for a key the table does not hold: a programming error.
std::string Wording(std::string_view key);

} // namespace zep::server::detail
