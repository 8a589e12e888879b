#pragma once
/// The code domains the operation records carry, and how each code turns into its display text
/// and back. Codes are texts compared exactly (case-sensitive); display texts are compared exactly
/// too, so a text in another letter case is not a code's text.

#include "library/Messages.h"
#include "records/OperationRecords.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zep {

/// One code of a domain with the catalogue key of its display text.
struct TCodedText {
    std::string_view Code;
    std::string_view Key;
};

/// The display text of a code in a domain, from the catalogue; empty for a code outside it. The
/// domain is searched in order both ways, so the first match wins should two texts coincide.
std::string TextOfCode(const TMessages& msg, std::span<const TCodedText> domain,
                       std::string_view code);
/// The code of a display text in a domain; nothing for a text outside it.
std::optional<std::string> CodeOfText(const TMessages& msg, std::span<const TCodedText> domain,
                                      std::string_view text);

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

// ---- months (`QTMESDEPITCANTE`, `QTMESDEPITCNOVO`)

/// Text of a useful life in months: a partial month counts as a whole one, so a positive fraction
/// rounds up; otherwise the number is truncated toward zero ("-2" for -2.5). Written as a plain
/// integer without separators; empty for a value that is not a finite number.
std::string MonthsText(double months);

} // namespace zep
