/*
 * Translates between stored codes and the texts shown for them, and between identification codes
 * and operation kinds. Each domain is a small table searched in order, in either direction.
 * Situations and identifications hold message keys resolved through the given TMessages, while
 * closing types hold their text directly and need no catalogue. Codes and texts must match
 * exactly; an unmatched one gives an empty string, nullopt or -1, depending on the function.
 */
#include "records/CodeDomains.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zep {

namespace {

constexpr std::array kSituations{
    TCodedText{kSituacaoPendente, "PENDENTE"},
    TCodedText{kSituacaoProcessado, "PROCESSADO"},
    TCodedText{kSituacaoLoteGerado, "LOTEGERADO"},
};

constexpr std::array kIdentifications{
    TCodedText{kIdentTransferencia, "TRANSFERENCIA_CONTABIL"},
    TCodedText{kIdentReavaliacao, "REAVALIAÇÃO"},
};

// The closing types' words are fixed, so their table holds the text itself.
constexpr std::array kClosingTypes{
    TCodedText{kFechaContabil, "Contábil"},
    TCodedText{kFechaFiscal, "Fiscal"},
};

// Texts are looked up at each conversion so a catalogue is never cached behind its screen.
// Identification code and the operation kind that always goes with it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kKinds{{
    {kIdentTransferencia, kTipoOperTransferencia},
    {kIdentReavaliacao, kTipoOperReavaliacao},
}};

} // namespace

std::string TextOfCode(const TMessages& msg, std::span<const TCodedText> domain,
                       std::string_view code) {
    for (const auto& e : domain)
        if (e.Code == code)
            return msg.Msg(e.Key);
    return {};
}

std::optional<std::string> CodeOfText(const TMessages& msg, std::span<const TCodedText> domain,
                                      std::string_view text) {
    // Compares against the texts of the catalogue passed in, so a text converts back only with a
    // catalogue giving the same wording. If two entries share a text, the first one wins.
    for (const auto& e : domain)
        if (msg.Msg(e.Key) == text)
            return std::string(e.Code);
    return std::nullopt;
}

std::string SituationText(const TMessages& msg, std::string_view code) {
    return TextOfCode(msg, kSituations, code);
}

std::optional<std::string> SituationCode(const TMessages& msg, std::string_view text) {
    return CodeOfText(msg, kSituations, text);
}

std::string IdentificationText(const TMessages& msg, std::string_view code) {
    return TextOfCode(msg, kIdentifications, code);
}

std::optional<std::string> IdentificationCode(const TMessages& msg, std::string_view text) {
    return CodeOfText(msg, kIdentifications, text);
}

std::string ClosingTypeText(std::string_view code) {
    // `Key` is returned as it stands, since in this table it is the text and not a message key.
    for (const auto& e : kClosingTypes)
        if (e.Code == code)
            return std::string(e.Key);
    return {};
}

std::optional<std::string> ClosingTypeCode(std::string_view text) {
    for (const auto& e : kClosingTypes)
        if (e.Key == text)
            return std::string(e.Code);
    return std::nullopt;
}

// The index is the position in kClosingTypes, 0 for kFechaContabil and 1 for kFechaFiscal, so
// reordering that table changes what callers get.
int ClosingTypeChoiceIndex(std::string_view code) {
    for (std::size_t i = 0; i < kClosingTypes.size(); ++i)
        if (kClosingTypes[i].Code == code)
            return static_cast<int>(i);
    return -1;
}

std::string OperationKindOf(std::string_view identification) {
    for (const auto& [ident, kind] : kKinds)
        if (ident == identification)
            return std::string(kind);
    return {};
}

std::string IdentificationOf(std::string_view kind) {
    for (const auto& [ident, k] : kKinds)
        if (k == kind)
            return std::string(ident);
    return {};
}

std::string OperationKindOfTypeClass(std::string_view classCode) {
    // Every class that is not a transfer counts as a revaluation, unknown ones included, so the
    // result doesn't reveal a bad code.
    return std::string(IsTransferTypeClass(classCode) ? kTipoOperTransferencia
                                                      : kTipoOperReavaliacao);
}

std::string MonthsText(double months) {
    // Infinity and NaN have no whole number of months and would otherwise print as words.
    if (!std::isfinite(months))
        return {};
    double whole = std::trunc(months);
    // Rounds up, as Charges does: 2.5 becomes 3, while -2.5 stays at the truncated -2.
    if (months - whole > 0)
        whole += 1;
    // trunc(-0.5) is -0, which would print as "-0".
    if (whole == 0)
        whole = 0;
    // The first call only measures, so a value of any length fits. The number stays a double
    // throughout, which avoids overflowing an integer type.
    const int n = std::snprintf(nullptr, 0, "%.0f", whole);
    std::string text(static_cast<std::size_t>(n), '\0');
    // The size passed counts the terminator, which lands on the string's own closing null; without
    // the + 1 the last digit would be cut off.
    std::snprintf(text.data(), text.size() + 1, "%.0f", whole);
    return text;
}

} // namespace zep
