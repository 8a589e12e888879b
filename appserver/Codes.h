#pragma once
/// Codes at their fixed widths.

#include <string>
#include <string_view>

namespace zep::server {

/// Widths of the codes the server stores.
inline constexpr int kWidthEmpresa = 2;
inline constexpr int kWidthFilial = 4;
inline constexpr int kWidthCodigo = 6; ///< type, motive, group, depreciation type, especificação
inline constexpr int kWidthBem = 10;
inline constexpr int kWidthOperador = 12;
inline constexpr int kWidthNumero = 10; ///< operation and item numbers
inline constexpr int kWidthOrdem = 3;   ///< order of an accounting entry
inline constexpr int kWidthHistorico = 4;

/// The field of every record that names its company: what the grant check reads in a packet.
inline constexpr std::string_view kCompanyField = "CDEMPRESA";

/// Brings a code to its width as the screens do: blanks trimmed, a code of digits only padded
/// with zeros on the left; any other code is kept as trimmed.
std::string Ajusta(std::string_view code, int width);

/// A number written with zeros on the left to `width` digits.
std::string ZeroPad(long long number, int width);

} // namespace zep::server
