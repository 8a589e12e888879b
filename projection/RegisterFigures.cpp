/*
 * Reads one row of the register into the figures the projection works on. The same column reader
 * serves both sides, with a suffix added to the asset's column names to pick the values before or
 * after. The figures after are either read from the row or computed by FiguresAfter from those
 * before, depending on the row's situation.
 */
#include "projection/RegisterFigures.h"

#include "platform/data/Field.h"

namespace zep::projection {

namespace {

double Number(const plat::TValue& v) {
    return v.IsFloat() ? v.Float() : 0.0;
}

std::optional<plat::TDateTime> DateOf(const plat::TValue& v) {
    // A date of day zero counts as no date, so FirstMonth falls back to the start.
    if (v.IsDateTime() && v.DateTime().Days() != 0)
        return v.DateTime();
    return std::nullopt;
}

} // namespace

TAssetFigures AssetFiguresFrom(const std::function<plat::TValue(std::string_view)>& column) {
    auto n = [&](std::string_view c) { return Number(column(c)); };
    TAssetFigures a;
    // The values are positional and must follow the field order of TBookFigures: remaining, months
    // left, months done, period, rate.
    a.Accounting = {n("VRFALTADEPBEM"), n("QTMESFALTADBEM"), n("QTMESJADEPBEM"), n("QTMESDEPBEM"),
                    n("VRTAXANODEPBEM")};
    a.Fiscal = {n("VRFALTDEPBEMFIS"), n("QTMESFALTDBEMFIS"), n("QTMESJADEPBEMFIS"),
                n("QTMESDEPBEMFISC"), n("VRTXANODEPBEMFI")};
    a.Start = DateOf(column("DTINIDEPRECBEM")).value_or(plat::TDateTime());
    a.LastDepreciation = DateOf(column("DTULTDEPBEM"));
    return a;
}

TOperationFigures OperationFiguresOf(const plat::TDataSet& reg) {
    auto field = [&](std::string_view name) { return reg.FieldByName(std::string(name)).Value(); };
    TOperationFigures op;
    op.Number = field("NRSEQCAPAOPEBEM").IsText() ? field("NRSEQCAPAOPEBEM").Text() : "";
    op.Group = field("CDGRUPOBEM").IsText() ? field("CDGRUPOBEM").Text() : "";
    op.Date = DateOf(field("DTCAPAOPEBEM")).value_or(plat::TDateTime());
    auto suffixed = [&](const char* suffix) {
        return [&field, suffix](std::string_view c) {
            // The two dates are read without a suffix, so both sides share the same first month.
            if (c == "DTINIDEPRECBEM" || c == "DTULTDEPBEM")
                return field(c);
            return field(std::string(c) + suffix);
        };
    };
    op.Before = AssetFiguresFrom(suffixed("ANTE"));
    const plat::TValue situation = field("IDSITCAPAOPER");
    // A situation that isn't text is handled like "1": the figures after are computed.
    if (situation.IsText() && situation.Text() != "1") {
        op.After = AssetFiguresFrom(suffixed("NOVO"));
        return op;
    }
    TOperationTerms t;
    t.Transfer = field("IDIDENTCAPAOPER").IsText() && field("IDIDENTCAPAOPER").Text() == "09";
    t.FiscalClosing = field("IDTIPOFECHAOPER").IsText() && field("IDTIPOFECHAOPER").Text() == "F";
    t.NewPeriod = Number(field("QTMESDEPITCNOVO"));
    t.NewRate = Number(field("VRTAXDEPITCNOVO"));
    // Kept optional so that a new value of zero differs from none, which leaves the remaining
    // value alone.
    if (const plat::TValue v = field("VRFALTADEPNOVO"); v.IsFloat())
        t.NewValue = v.Float();
    t.FiscalPeriod = Number(field("QTMESDEPREFISCNOVO"));
    t.FiscalRate = Number(field("VRTXFISCNOVO"));
    op.After = FiguresAfter(op.Before, t);
    return op;
}

} // namespace zep::projection
