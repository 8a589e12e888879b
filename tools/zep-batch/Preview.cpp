/*
 * Collects what a batch run would create, without sending it, and writes it as a table, CSV or
 * JSON. The constructor puts its own functions into the batch screen's static seams; the run then
 * hands over each item it builds, and Add turns it into a row and, when months were asked for,
 * into projection sums. Totals and the projection are worked out from that state at each write, so
 * the writers are called after the run. The seams point at the preview, so it has to live through
 * the run, and its destructor resets them.
 */
#include "tools/zep-batch/Preview.h"
#include "tools/zep-batch/Texts.h"

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Oribal.h"
#include "platform/data/CsvWriter.h"
#include "platform/data/Format.h"
#include "platform/sql/Connection.h"
#include "projection/RegisterFigures.h"
#include "records/CodeDomains.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <ostream>

namespace zepbatch {

namespace {

std::string Str(plat::TDataSet& ds, const char* field) {
    return ds.FieldByName(field).AsString();
}
double Num(plat::TDataSet& ds, const char* field) {
    return ds.FieldByName(field).AsFloat();
}

/// The columns of the table and of the CSV file, in order; the fiscal ones only for a transfer.
struct TColumn {
    const char* Key; ///< of its title
    bool TransferOnly;
};
// Cells lists its values in this same order, so a column added here needs its value at the same
// place there. The transfer-only ones stay last because Cells appends them: 13 columns for a
// revaluation, 17 for a transfer.
constexpr TColumn kColumns[] = {
    {"COL_PATRIMONIO", false},    {"COL_NOME", false},         {"COL_GRUPO_ANTE", false},
    {"COL_GRUPO_NOVO", false},    {"COL_TIPODEP_ANTE", false}, {"COL_TIPODEP_NOVO", false},
    {"COL_TAXA_ANTE", false},     {"COL_TAXA_NOVO", false},    {"COL_MESES_ANTE", false},
    {"COL_MESES_NOVO", false},    {"COL_FALTA_ANTE", false},   {"COL_FALTA_NOVO", false},
    {"COL_TRANSF_EXISTE", false}, {"COL_DEPRECIA", true},      {"COL_DEPRECIA_FI", true},
    {"COL_TAXA_FI", true},        {"COL_MESES_FI", true},
};

// A missing value gives an empty cell, which keeps it apart from a real zero.
std::string Opt(const std::optional<double>& v, std::string (*text)(double)) {
    return v ? text(*v) : "";
}

std::string Plain(double v) {
    return plat::FloatToText(v);
}

/// The row's texts in the columns' order.
std::vector<std::string> Cells(const TPreviewRow& r, bool transfer) {
    std::vector<std::string> c = {r.Patrimony,
                                  r.Name,
                                  r.OldGroup,
                                  r.NewGroup,
                                  r.OldType,
                                  r.NewType,
                                  Money(r.OldRate),
                                  Money(r.NewRate),
                                  Plain(r.OldMonths),
                                  Plain(r.NewMonths),
                                  Money(r.OldRemaining),
                                  Opt(r.NewRemaining, Money),
                                  Texts().Msg(r.TransferExists ? "SIM" : "NAO")};
    if (transfer) {
        c.push_back(r.Depreciates.value_or(""));
        c.push_back(r.DepreciatesFiscal.value_or(""));
        c.push_back(Opt(r.FiscalRate, Money));
        c.push_back(Opt(r.FiscalMonths, Plain));
    }
    return c;
}

using zep::projection::TBook;

/// The projection's words are the chart window's: the module's catalogue.
const TMessages& ScreenTexts() {
    // The second static exists for its initialiser: the comma expression loads the catalogue into
    // the first one and yields true, so loading happens once, on the first call.
    static TMessages texts;
    static const bool loaded = (zep::LoadTransferContabilMessages(texts), true);
    (void)loaded;
    return texts;
}

// Same order as the cells in ProjectionCells; the two lists change together.
std::vector<std::string> ProjectionTitles() {
    const TMessages& m = ScreenTexts();
    return {m.Msg("REL_GRUPO"),           m.Msg("PROJ_LIVRO"),          m.Msg("PROJ_MES"),
            m.Msg("PROJ_ENCARGO_ANTES"),  m.Msg("PROJ_ENCARGO_DEPOIS"), m.Msg("PROJ_DIFERENCA"),
            m.Msg("PROJ_RESTANTE_ANTES"), m.Msg("PROJ_RESTANTE_DEPOIS")};
}

std::string BookText(TBook book) {
    return ScreenTexts().Msg(book == TBook::Accounting ? "PROJ_CONTABIL" : "PROJ_FISCAL");
}

// An empty group marks a total over all groups, as Projection adds them, and takes the total's
// label here.
std::vector<std::string> ProjectionCells(const TProjectionLine& l) {
    const auto& r = l.Row;
    return {l.Group.empty() ? ScreenTexts().Msg("REL_TOTAL") : l.Group,
            BookText(l.Book),
            zep::projection::MonthText(r.Month),
            plat::CentsText(r.ChargeBefore),
            plat::CentsText(r.ChargeAfter),
            plat::CentsText(r.Difference()),
            plat::CentsText(r.RemainingBefore),
            plat::CentsText(r.RemainingAfter)};
}

std::vector<std::string> Titles(bool transfer) {
    std::vector<std::string> t;
    for (const TColumn& c : kColumns)
        if (transfer || !c.TransferOnly)
            t.push_back(Texts().Msg(c.Key));
    return t;
}

/// Characters, not bytes, for the table's columns.
std::size_t Width(const std::string& s) {
    // In UTF-8 every byte after the first of a character has the form 10xxxxxx, which the mask
    // turns into 0x80; those are not counted. "Água" is five bytes and counts as four.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

/// Lines of cells in columns as wide as their widest cell, " | " between them.
void WriteColumns(std::ostream& out, const std::vector<std::vector<std::string>>& lines) {
    // The first line, the titles, sets the number of columns. A shorter line is accepted, and
    // cells beyond the titles are not written.
    std::vector<std::size_t> widths(lines.empty() ? 0 : lines.front().size(), 0);
    for (const auto& l : lines)
        for (std::size_t i = 0; i < l.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], Width(l[i]));
    for (const auto& l : lines) {
        // The padding is added by hand from Width, since a stream's field width counts bytes and
        // accented text would shift the columns.
        for (std::size_t i = 0; i < l.size() && i < widths.size(); ++i)
            out << (i ? " | " : "") << l[i] << std::string(widths[i] - Width(l[i]), ' ');
        out << "\n";
    }
}

} // namespace

// Goes through whole cents, the same conversion Totals uses, so a printed cell and the sums agree
// to the cent.
std::string Money(double value) {
    return plat::CentsText(plat::CentsOf(value));
}

// The seams are static, shared by the whole process: a second preview would take over the first
// one's hooks, and the end of either clears them for both.
TPreview::TPreview(int projectionMonths) : projectionMonths_(projectionMonths) {
    Cli_zep00701::TRunSeams& seams = Cli_zep00701::RunSeams;
    // Placeholders that no drawn number can be: the server's numbers are positive.
    seams.OperationNumber = [this] { return std::to_string(-++numbers_); };
    seams.ItemNumber = [](const std::string&) { return std::string("1"); };
    seams.ItemBuilt = [this](TfrmCadAuto& screen) { Add(screen); };
    // Sending does nothing here; the items reach the preview through ItemBuilt instead.
    seams.Send = [](TfrmCadAuto&) {};
}

TPreview::~TPreview() {
    // The lambdas hold `this`, so they must be gone before the object is.
    Cli_zep00701::RunSeams = {};
}

// Called for each item while the screen's datasets still hold it, so everything needed later is
// copied into the row now.
void TPreview::Add(TfrmCadAuto& screen) {
    // Set again for each item; the value left by the last one chooses the columns for the whole
    // output, which takes a run to be of one kind.
    transfer_ = Cli_zep00701::StTipoOper == zep::kTipoOperTransferencia;
    plat::TDataSet& item = *screen.cdsItCapa;
    TPreviewRow r;
    r.Asset = Str(item, "CDBEMATIVO");
    const plat::TResultSet names = Oribal::Database()->Query(
        "SELECT CDPATRIBEMATIVO, NMBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = :E AND CDBEMATIVO = "
        ":B",
        {{"E", Str(item, "CDEMPRESA")}, {"B", r.Asset}});
    // An asset with no row in the database still gets its line, with patrimony and name left
    // empty.
    if (!names.Rows.empty()) {
        r.Patrimony = plat::ValueToText(names.Rows[0][0]);
        r.Name = plat::ValueToText(names.Rows[0][1]);
    }
    r.OldGroup = Str(item, "CDGRUPOITCANTE");
    r.NewGroup = Str(item, "CDGRUPOITCNOVO");
    r.OldType = Str(item, "CDTIPDEPITCANTE");
    r.NewType = Str(item, "CDTIPDEPITCNOVO");
    r.OldRate = Num(item, "VRTAXDEPITCANTE");
    r.NewRate = Num(item, "VRTAXDEPITCNOVO");
    r.OldMonths = Num(item, "QTMESDEPITCANTE");
    r.NewMonths = Num(item, "QTMESDEPITCNOVO");
    r.OldRemaining = Num(item, "VRFALTADEPANTE");
    // Null stays absent rather than becoming zero; the totals, the projection terms and the JSON
    // all depend on that difference.
    if (!item.FieldByName("VRFALTADEPNOVO").IsNull())
        r.NewRemaining = Num(item, "VRFALTADEPNOVO");
    // The run keeps an item only once the existence check said no.
    r.TransferExists = false;
    if (transfer_) {
        plat::TDataSet& calc = *screen.cdsRetornaVal;
        // These four stay unset for a revaluation, so the table leaves their columns out.
        r.Depreciates = Str(calc, "P_DEPRECIA");
        r.DepreciatesFiscal = Str(calc, "P_DEPRECIAFI");
        r.FiscalRate = Num(calc, "P_VIDAUTILFI");
        r.FiscalMonths = Num(calc, "P_MESESFI");
    }
    // With no months asked for, the server is not queried for figures at all. Otherwise there is
    // one request per item, made over the transfer screen's connection, so that screen must be
    // open.
    if (projectionMonths_ > 0) {
        // Before: the asset as it stands; after: what processing would write for this item.
        plat::TClientDataSet figures;
        zep::TTransferContabilServer server(*Cli_zep00700::frmTransfContabil->netTransferContabil);
        zep::transfer::LoadChecked(
            figures, [&] { return server.GetFigBemAtiv(Str(item, "CDEMPRESA"), r.Asset); });
        // Without figures the item keeps its row but adds nothing to the projection sums.
        if (!figures.IsEmpty()) {
            using namespace zep::projection;
            // The figures are read by column name through this lambda, so the dataset has to stay
            // loaded until the call returns.
            const TAssetFigures before = AssetFiguresFrom(
                [&](std::string_view c) { return figures.FieldByName(std::string(c)).Value(); });
            plat::TDataSet& header = *screen.cdsTransferContabil;
            TOperationTerms t;
            t.Transfer = transfer_;
            t.FiscalClosing = Str(header, "IDTIPOFECHAOPER") == zep::kFechaFiscal;
            t.NewPeriod = r.NewMonths;
            t.NewRate = r.NewRate;
            // Passed on as an optional: a new remaining value that was not given stays not given.
            t.NewValue = r.NewRemaining;
            t.FiscalPeriod = r.FiscalMonths.value_or(0);
            t.FiscalRate = r.FiscalRate.value_or(0);
            // Summed under the group the asset leaves, as Totals does, so both sets of sums cover
            // the same assets even when the item changes its group.
            sums_.Add(r.OldGroup, Project(before, FiguresAfter(before, t),
                                          header.FieldByName("DTCAPAOPEBEM").AsDateTime()));
        }
    }
    rows_.push_back(std::move(r));
}

std::vector<TProjectionLine> TPreview::Projection() const {
    std::vector<TProjectionLine> lines;
    if (sums_.Empty())
        return lines;
    // One window of months for every group: from the first month any of them depreciates.
    std::optional<zep::projection::TMonth> first;
    // Either book's total may have no rows, so the earliest month is taken from those that do;
    // value_or lets the first one found compare with itself.
    for (TBook book : {TBook::Accounting, TBook::Fiscal})
        if (const auto total = sums_.Total(book); !total.Rows.empty())
            first = std::min(first.value_or(total.Rows.front().Month), total.Rows.front().Month);
    if (!first)
        return lines;
    // Exclusive end: 12 months from March run through February, and the row for the next March is
    // dropped.
    const zep::projection::TMonth end = *first + projectionMonths_;
    auto add = [&](const std::string& group, TBook book,
                   const zep::projection::TBookProjection& p) {
        if (p.Rows.empty())
            return;
        // Before a group's own first month its assets still hold all they held, as the total
        // counts them: so the groups of every month add up to the total.
        const zep::projection::TMonthRow& start = p.Rows.front();
        // The charges are zero in these months and the remaining value is the one before the first
        // charge. If the first row charges 50.00 and leaves 950.00, the months before it show
        // 1,000.00.
        for (zep::projection::TMonth m = *first; m < start.Month && m < end; ++m)
            lines.push_back({group,
                             book,
                             {m, 0, 0, start.RemainingBefore + start.ChargeBefore,
                              start.RemainingAfter + start.ChargeAfter}});
        for (const auto& row : p.Rows)
            if (row.Month < end)
                lines.push_back({group, book, row});
    };
    for (const std::string& group : sums_.Groups())
        for (TBook book : {TBook::Accounting, TBook::Fiscal})
            add(group, book, sums_.Of(group, book));
    // Totals come after all the groups, under an empty name that the writers turn into a label or
    // a JSON null.
    for (TBook book : {TBook::Accounting, TBook::Fiscal})
        add("", book, sums_.Total(book));
    return lines;
}

// The map keeps the groups in code order, whatever order the items came in.
std::vector<TPreviewTotal> TPreview::Totals() const {
    std::map<std::string, TPreviewTotal> by;
    for (const TPreviewRow& r : rows_) {
        // In cents: thousands of doubles summed drift off the cents the operator can check.
        TPreviewTotal& t = by[r.OldGroup];
        t.Group = r.OldGroup;
        ++t.Assets;
        // Each row becomes cents before it is added, so the total is the exact sum of the amounts
        // printed in the table.
        t.OldRemainingCents += plat::CentsOf(r.OldRemaining);
        // Stays unset until some row of the group has a new value, then sums only the rows that
        // have one: 100.00, none and 50.00 give 150.00 over three assets.
        if (r.NewRemaining)
            t.NewRemainingCents = t.NewRemainingCents.value_or(0) + plat::CentsOf(*r.NewRemaining);
    }
    std::vector<TPreviewTotal> out;
    for (auto& [group, t] : by)
        out.push_back(t);
    return out;
}

void TPreview::WriteTable(std::ostream& out) const {
    std::vector<std::vector<std::string>> lines = {Titles(transfer_)};
    for (const TPreviewRow& r : rows_)
        lines.push_back(Cells(r, transfer_));
    WriteColumns(out, lines);
    out << "\n" << Texts().Msg("TOTAIS") << "\n";
    for (const TPreviewTotal& t : Totals()) {
        // The values fill the message by position, so the list and the key chosen below must have
        // the same shape. Three assets with a new value give group, 3, old, new for TOTAL_QTDE;
        // one asset without it gives group, old for TOTAL_UM_ATUAL.
        std::vector<std::string> values = {t.Group};
        if (t.Assets != 1)
            values.push_back(std::to_string(t.Assets));
        values.push_back(plat::CentsText(t.OldRemainingCents));
        if (t.NewRemainingCents)
            values.push_back(plat::CentsText(*t.NewRemainingCents));
        // Without a new remaining value given, the line names none rather than a zero.
        const char* key = t.NewRemainingCents
                              ? (t.Assets == 1 ? "TOTAL_UM" : "TOTAL_QTDE")
                              : (t.Assets == 1 ? "TOTAL_UM_ATUAL" : "TOTAL_QTDE_ATUAL");
        out << "  " << Texts().MsgFormat(key, values) << "\n";
    }
    const std::vector<TProjectionLine> projection = Projection();
    if (projection.empty())
        return;
    std::vector<std::vector<std::string>> table = {ProjectionTitles()};
    for (const TProjectionLine& l : projection)
        table.push_back(ProjectionCells(l));
    out << "\n" << ScreenTexts().Msg("PROJ_SOMAS") << "\n";
    WriteColumns(out, table);
}

void TPreview::WriteCsv(std::ostream& out) const {
    plat::TCsvWriter csv(out);
    csv.Row(Titles(transfer_));
    for (const TPreviewRow& r : rows_)
        csv.Row(Cells(r, transfer_));
    // The sums follow the items after an empty line, with their own header row.
    const std::vector<TProjectionLine> projection = Projection();
    if (projection.empty())
        return;
    csv.Row({});
    csv.Row(ProjectionTitles());
    for (const TProjectionLine& l : projection)
        csv.Row(ProjectionCells(l));
}

// Unlike the table and the CSV, amounts and months are written as JSON numbers and a missing value
// as null, under the database field names instead of titles.
void TPreview::WriteJson(std::ostream& out) const {
    using nlohmann::json;
    auto opt = [](const auto& v) { return v ? json(*v) : json(nullptr); };
    json rows = json::array();
    for (const TPreviewRow& r : rows_) {
        json j = {{"CDBEMATIVO", r.Asset},
                  {"CDPATRIBEMATIVO", r.Patrimony},
                  {"NMBEMATIVO", r.Name},
                  {"CDGRUPOITCANTE", r.OldGroup},
                  {"CDGRUPOITCNOVO", r.NewGroup},
                  {"CDTIPDEPITCANTE", r.OldType},
                  {"CDTIPDEPITCNOVO", r.NewType},
                  {"VRTAXDEPITCANTE", r.OldRate},
                  {"VRTAXDEPITCNOVO", r.NewRate},
                  {"QTMESDEPITCANTE", r.OldMonths},
                  {"QTMESDEPITCNOVO", r.NewMonths},
                  {"VRFALTADEPANTE", r.OldRemaining},
                  {"VRFALTADEPNOVO", opt(r.NewRemaining)},
                  {"TRANSFERENCIAEXISTENTE", r.TransferExists}};
        // For a revaluation these keys are left out altogether, not written as null.
        if (transfer_) {
            j["P_DEPRECIA"] = opt(r.Depreciates);
            j["P_DEPRECIAFI"] = opt(r.DepreciatesFiscal);
            j["P_VIDAUTILFI"] = opt(r.FiscalRate);
            j["P_MESESFI"] = opt(r.FiscalMonths);
        }
        rows.push_back(std::move(j));
    }
    json totals = json::array();
    // The sums stay in whole cents up to this point and are divided only on output: 123456 is
    // written as 1234.56.
    auto money = [](long long cents) { return json(static_cast<double>(cents) / 100); };
    for (const TPreviewTotal& t : Totals())
        totals.push_back({{"CDGRUPOBEM", t.Group},
                          {"BENS", t.Assets},
                          {"VRFALTADEPANTE", money(t.OldRemainingCents)},
                          {"VRFALTADEPNOVO",
                           t.NewRemainingCents ? money(*t.NewRemainingCents) : json(nullptr)}});
    json doc{{"TIPO", transfer_ ? "TC" : "R"}, {"ITENS", rows}, {"TOTAIS", totals}};
    const std::vector<TProjectionLine> projection = Projection();
    // The PROJECAO key is present only when there are lines, so a reader has to test for it. Its
    // MESES is the number of months asked for, not the number of lines that follow.
    if (!projection.empty()) {
        json months = json::array();
        for (const TProjectionLine& l : projection)
            months.push_back({{"CDGRUPOBEM", l.Group.empty() ? json(nullptr) : json(l.Group)},
                              {"LIVRO", l.Book == TBook::Accounting ? "C" : "F"},
                              {"MES", zep::projection::MonthText(l.Row.Month)},
                              {"ENCARGOANTES", money(l.Row.ChargeBefore)},
                              {"ENCARGODEPOIS", money(l.Row.ChargeAfter)},
                              {"DIFERENCA", money(l.Row.Difference())},
                              {"RESTANTEANTES", money(l.Row.RemainingBefore)},
                              {"RESTANTEDEPOIS", money(l.Row.RemainingAfter)}});
        doc["PROJECAO"] = {{"MESES", projectionMonths_}, {"SOMAS", months}};
    }
    // The whole document is built before the first byte goes out. dump throws on text that is not
    // valid UTF-8, and in that case nothing has been written.
    out << doc.dump(2) << "\n";
}

} // namespace zepbatch
