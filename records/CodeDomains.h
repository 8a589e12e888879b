#pragma once
/// The code domains the operation records carry, and how each code turns into its display text
/// and back. Codes are texts compared exactly (case-sensitive); display texts are compared exactly
/// too, so a text in another letter case is not a code's text.

#include "library/Messages.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep {

// ---- situation `IDSITCAPAOPER`: every operation starts pending; the server's processing steps
// set the others. There is no "3".

/// Situation of an operation not yet processed.
inline constexpr std::string_view kSituacaoPendente = "1";
/// Situation after the server processed the operation.
inline constexpr std::string_view kSituacaoProcessado = "2";
/// Situation after the operation was posted to accounting.
inline constexpr std::string_view kSituacaoLoteGerado = "4";

/// Display text of a situation code, from the catalogue; empty for a code outside the domain.
std::string SituationText(const TMessages& msg, std::string_view code);
/// Code of a situation display text; nothing for a text outside the domain.
std::optional<std::string> SituationCode(const TMessages& msg, std::string_view text);

// ---- identification `IDIDENTCAPAOPER`

/// Identification of an accounting transfer.
inline constexpr std::string_view kIdentTransferencia = "09";
/// Identification of a revaluation.
inline constexpr std::string_view kIdentReavaliacao = "06";

/// Display text of an identification code, from the catalogue; empty outside the domain.
std::string IdentificationText(const TMessages& msg, std::string_view code);
/// Code of an identification display text; nothing outside the domain.
std::optional<std::string> IdentificationCode(const TMessages& msg, std::string_view text);

// ---- closing type `IDTIPOFECHAOPER`: fixed words, not catalogue entries. An accounting transfer
// always closes on the accounting books; a revaluation on either, as the operator chooses.

/// Closing on the accounting books.
inline constexpr std::string_view kFechaContabil = "C";
/// Closing on the fiscal books.
inline constexpr std::string_view kFechaFiscal = "F";

/// "Contábil" for "C", "Fiscal" for "F", empty otherwise.
std::string ClosingTypeText(std::string_view code);
/// "C" for "Contábil", "F" for "Fiscal", nothing otherwise.
std::optional<std::string> ClosingTypeCode(std::string_view text);
/// Entry of the transfer screen's closing-type choice that shows a code: 0 for "C", 1 for "F",
/// -1 (no entry) otherwise.
int ClosingTypeChoiceIndex(std::string_view code);

// ---- operation kind (`StTipoOper`, `StSetTipo`): decides which fields and checks apply, and is
// the third argument of `SetTransContabil`. It always agrees with the identification.

/// Kind of an accounting transfer.
inline constexpr std::string_view kTipoOperTransferencia = "TC";
/// Kind of a revaluation.
inline constexpr std::string_view kTipoOperReavaliacao = "R";

/// The kind that goes with an identification code: "TC" for "09", "R" for "06", empty otherwise.
std::string OperationKindOf(std::string_view identification);
/// The identification that goes with a kind: "09" for "TC", "06" for "R", empty otherwise.
std::string IdentificationOf(std::string_view kind);

// ---- operation-type class `IDTIPOOPERBEM` of the operation-type reference

/// Class of the operation types that are accounting transfers; every other class is a
/// revaluation.
inline constexpr std::string_view kClasseTransferencia = "09";

/// True when an operation type's class makes it an accounting transfer.
inline bool IsTransferTypeClass(std::string_view classCode) {
    return classCode == kClasseTransferencia;
}
/// The operation kind of an operation type's class: "TC" for "09", "R" for anything else.
std::string OperationKindOfTypeClass(std::string_view classCode);

// ---- simulation indicator `IDSIMULOPERABEM`

/// Carried by every item the module creates and passed to both number-issuing calls; what it
/// stands for is the server's business.
inline constexpr std::string_view kSimulacao = "R";

// ---- months (`QTMESDEPITCANTE`, `QTMESDEPITCNOVO`)

/// Text of a useful life in months: a partial month counts as a whole one, so a positive fraction
/// rounds up; otherwise the number is truncated toward zero ("-2" for -2.5). Written as a plain
/// integer without separators; empty for a value that is not a finite number.
std::string MonthsText(double months);

} // namespace zep
