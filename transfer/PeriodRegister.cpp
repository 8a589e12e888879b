/*
 * Turns a period's operations into a paper document, and a depreciation projection into a chart
 * document, with the wording looked up in the message catalogue. BuildRegister walks the
 * operations once: each row becomes a block of fields and tables and at the same time feeds the
 * group totals and the situation counts, which follow the loop as two closing blocks. Both
 * BuildProjectionChart overloads call Chart once per book and differ in where the rows come from
 * and whether a month is marked. Totals are added up in TCents, and no state survives between
 * calls, though the datasets passed in have their cursors moved.
 */
#include "transfer/PeriodRegister.h"

#include "platform/data/Format.h"
#include "projection/RegisterFigures.h"
#include "records/CodeDomains.h"
#include "records/OperationRecords.h"

#include <map>

namespace zep {

namespace {

using plat::TPaperBlock;
using plat::TPaperTable;
using projection::TBook;
using projection::TCents;

// Does not test whether the dataset is open, so callers pass one that is already loaded and
// standing on a row.
std::string Str(const plat::TDataSet& ds, std::string_view field) {
    return ds.FieldByName(field).AsString();
}

std::string Money(double v) {
    return plat::FormatFloat(kMoneyFormat, v);
}
std::string Cents(TCents c) {
    return plat::CentsText(c);
}
// Shows at most two decimals and drops trailing zeros, so 36.0 months prints as 36.
std::string Months(double v) {
    return plat::FormatFloat("0.##", v);
}

/// "who in when", or empty when the step was not taken.
std::string Stamp(const TMessages& msg, const plat::TDataSet& reg, const char* code,
                  const char* name, const char* when) {
    const std::string who = Str(reg, code);
    // The operator code alone decides whether the step was taken; a date without a code is not
    // shown.
    if (who.empty())
        return {};
    const std::string named = Str(reg, name);
    // A value that is not a date-time becomes an empty second argument, so the text still names
    // the operator. A missing name leaves the bare code.
    const plat::TValue at = reg.FieldByName(when).Value();
    return msg.MsgFormat("REL_POR_EM",
                         {named.empty() ? who : who + " - " + named,
                          at.IsDateTime() ? plat::DateTimeToText(at.DateTime()) : std::string()});
}

// Columns, Widths, AlignRight and the cells of each row are matched by position, so a new column
// needs an entry in all four.
TPaperTable Figures(const TMessages& msg, const projection::TOperationFigures& f) {
    TPaperTable t;
    t.Caption = msg.Msg("REL_VALORES");
    t.Columns = {msg.Msg("REL_LIVRO"),       msg.Msg("REL_VR_ANTES"),     msg.Msg("REL_VR_DEPOIS"),
                 msg.Msg("REL_MESES_ANTES"), msg.Msg("REL_MESES_DEPOIS"), msg.Msg("REL_TAXA_ANTES"),
                 msg.Msg("REL_TAXA_DEPOIS")};
    t.Widths = {1, 1.5, 1.5, 1.1, 1.1, 1.1, 1.1};
    t.AlignRight = {false, true, true, true, true, true, true};
    // One row per book, with before and after side by side. The book's name is the text of the
    // matching closing type code.
    for (TBook book : {TBook::Accounting, TBook::Fiscal}) {
        const auto& b = f.Before.Of(book);
        const auto& a = f.After.Of(book);
        t.Rows.push_back(
            {ClosingTypeText(book == TBook::Accounting ? kFechaContabil : kFechaFiscal),
             Money(b.Remaining), Money(a.Remaining), Months(b.MonthsLeft), Months(a.MonthsLeft),
             Money(b.Rate), Money(a.Rate)});
    }
    return t;
}

TPaperTable Lines(const TMessages& msg, plat::TClientDataSet& lines) {
    TPaperTable t;
    t.Caption = msg.Msg("REL_ESPEC");
    t.Columns = {msg.Msg("REL_COD"), msg.Msg("REL_DESCR"), msg.Msg("REL_VALOR")};
    t.Widths = {1, 3, 2};
    t.AlignRight = {false, false, true};
    for (lines.First(); !lines.Eof(); lines.Next()) {
        // The text value is only the starting point: a date replaces it, and a number replaces
        // either. A line holding both the text "12" and the number 12.5 therefore prints the
        // number in the money format.
        std::string value = Str(lines, "DSESPECITCAPAOP");
        if (const plat::TValue d = lines.FieldByName("DTESPECITCAPAOP").Value(); d.IsDateTime())
            value = plat::DateToText(d.DateTime());
        if (const plat::TValue v = lines.FieldByName("VRESPECITCAPAOP").Value(); v.IsFloat())
            value = Money(v.Float());
        t.Rows.push_back({Str(lines, "CDESPECIFICABEM"), Str(lines, "NMESPECIFICABEM"), value});
    }
    return t;
}

TPaperTable Entries(const TMessages& msg, plat::TClientDataSet& entries) {
    TPaperTable t;
    t.Caption = msg.Msg("REL_CONTAB");
    t.Columns = {msg.Msg("REL_ORDEM"), msg.Msg("REL_DC"), msg.Msg("REL_CONTA"), msg.Msg("REL_HIST"),
                 msg.Msg("REL_VALOR")};
    t.Widths = {0.7, 0.5, 3.2, 3.2, 1.3};
    t.AlignRight = {false, false, false, false, true};
    // The sums cover exactly the rows printed below, because both come from the same pass and the
    // same cents value.
    TCents debits = 0, credits = 0;
    for (entries.First(); !entries.Eof(); entries.Next()) {
        const plat::TValue v = entries.FieldByName("VRCONTCTBLITC").Value();
        // An entry whose value is not a number still gets its row and counts as zero.
        const TCents cents = v.IsFloat() ? plat::CentsOf(v.Float()) : 0;
        // Exactly "D" goes to the debits; whatever else the side holds goes to the credits.
        const std::string side = Str(entries, "IDTIPOOPERCONT");
        (side == "D" ? debits : credits) += cents;
        std::string account = Str(entries, "CDCONTCTBL");
        if (const std::string n = Str(entries, "NMCONTCTBL"); !n.empty())
            account += " - " + n;
        std::string history = Str(entries, "CDHISTPADR");
        if (const std::string h = Str(entries, "DSHISTPADR"); !h.empty())
            history += " - " + h;
        t.Rows.push_back({Str(entries, "NRSEQCTBLITCAPA"), side, account, history, Cents(cents)});
    }
    // Index of the first totals row, taken before the totals are appended: with four entries it is
    // 4, and rows 4 and 5 are the totals.
    t.TotalsFrom = t.Rows.size();
    t.Rows.push_back({"", "", "", msg.Msg("REL_TOT_DEB"), Cents(debits)});
    t.Rows.push_back({"", "", "", msg.Msg("REL_TOT_CRED"), Cents(credits)});
    return t;
}

/// A group's (or the whole period's) count and remaining values before and after.
struct TGroupTotal {
    // Only group totals carry a name; the overall total leaves it empty and gets its label through
    // Row.
    std::string Name;
    int Count = 0;
    TCents Values[4] = {}; ///< accounting before, after; fiscal before, after

    void Add(const projection::TOperationFigures& f) {
        // Each amount is converted to cents before it is added, so long sums do not gather
        // floating-point error: 0.10 and 0.20 add as 10 and 20 to give 30.
        ++Count;
        Values[0] += plat::CentsOf(f.Before.Accounting.Remaining);
        Values[1] += plat::CentsOf(f.After.Accounting.Remaining);
        Values[2] += plat::CentsOf(f.Before.Fiscal.Remaining);
        Values[3] += plat::CentsOf(f.After.Fiscal.Remaining);
    }
    std::vector<std::string> Row(std::string label) const {
        return {std::move(label), std::to_string(Count), Cents(Values[0]),
                Cents(Values[1]), Cents(Values[2]),      Cents(Values[3])};
    }
};

} // namespace

// Calls `load` once per operation while `reg` stands on that operation's row, and leaves `reg` at
// its end. An empty `reg` still yields the totals and situation blocks, with zero counts.
plat::TPaperDocument BuildRegister(const TMessages& msg, const TRegisterHeader& h,
                                   plat::TDataSet& reg, const TLoadOperationLines& load) {
    plat::TPaperDocument doc;
    doc.Title = msg.Msg("REL_TITULO");
    doc.HeaderLines = {
        msg.MsgFormat("REL_EMPRESA", {h.Company, h.CompanyName}),
        msg.MsgFormat("REL_PERIODO", {plat::DateToText(h.From), plat::DateToText(h.To)}),
        msg.MsgFormat("REL_EMITIDO",
                      {plat::DateTimeToText(h.EmittedAt),
                       h.OperatorName.empty() ? h.Operator : h.Operator + " - " + h.OperatorName}),
    };
    doc.PageText = msg.Msg("REL_PAGINA");
    doc.WriteFailure = msg.Msg("REL_N_GRAVA");

    // Shared by all passes of the loop, which relies on `load` replacing both contents. A loader
    // that left one untouched would print the previous operation's rows again.
    plat::TClientDataSet lines, entries;
    // Keyed by group code, so the groups come out in text order of the code and not in the order
    // of `reg`; "10" sorts before "9".
    std::map<std::string, TGroupTotal> groups;
    TGroupTotal all;
    std::map<std::string, int> bySituation;
    for (reg.First(); !reg.Eof(); reg.Next()) {
        const projection::TOperationFigures f = projection::OperationFiguresOf(reg);
        const std::string situation = Str(reg, "IDSITCAPAOPER");
        const std::string ident = Str(reg, "IDIDENTCAPAOPER");
        ++bySituation[situation];
        TPaperBlock b;
        b.Heading = msg.MsgFormat("REL_OPERACAO",
                                  {Str(reg, "NRSEQCAPAOPEBEM"), Str(reg, "DTCAPAOPEBEM"),
                                   IdentificationText(msg, ident), SituationText(msg, situation)});
        // Takes a catalogue key, not display text. Fields are appended in call order.
        auto field = [&](const char* label, std::string value) {
            b.Fields.emplace_back(msg.Msg(label), std::move(value));
        };
        // Joins code and name as "code - name", or gives the code alone when the name is empty. It
        // reads the current row, so it has to be called before the cursor moves on.
        auto coded = [&](const char* code, const char* name) {
            const std::string c = Str(reg, code), n = Str(reg, name);
            return n.empty() ? c : c + " - " + n;
        };
        field("REL_BEM", Str(reg, "CDPATRIBEMATIVO") + " - " + Str(reg, "NMBEMATIVO") + " (" +
                             Str(reg, "CDBEMATIVO") + ")");
        field("REL_GRUPO_ATUAL", coded("CDGRUPOBEM", "NMGRUPOBEM"));
        field("REL_TIPO", coded("CDTIPOOPERBEM", "NMTIPOOPERBEM"));
        field("REL_MOTIVO", coded("CDMOTIVOOPER", "NMMOTIVOOPER"));
        // Only a transfer shows a new group and depreciation type; every other kind shows the
        // closing type in their place.
        if (ident == kIdentTransferencia) {
            field("REL_GRUPO_NOVO", coded("CDGRUPOITCNOVO", "NMGRUPONOVO"));
            field("REL_TIPODEP_NOVO", coded("CDTIPDEPITCNOVO", "NMDEPRECNOVO"));
        } else {
            field("REL_FECHAMENTO", ClosingTypeText(Str(reg, "IDTIPOFECHAOPER")));
        }
        field("REL_RESPONSAVEL", coded("CDOPERESPOPERA", "NMOPERESPOPERA"));
        field("REL_INCLUIDA", Stamp(msg, reg, "CDOPEINCCAPA", "NMOPEINCCAPA", "DTINCCAPAOPER"));
        field("REL_PROCESSADA",
              Stamp(msg, reg, "CDOPEPROCCAPA", "NMOPEPROCCAPA", "DTPROCCAPAOPER"));
        field("REL_CONTABILIZADA",
              Stamp(msg, reg, "CDOPECTBLCAPA", "NMOPECTBLCAPA", "DTCTBLCAPAOPER"));
        b.Tables.push_back(Figures(msg, f));
        // Has to run before the two emptiness tests, which decide whether this operation gets
        // those tables. Without lines and entries, the block holds just the figures table.
        load(reg, lines, entries);
        if (!lines.IsEmpty())
            b.Tables.push_back(Lines(msg, lines));
        if (!entries.IsEmpty())
            b.Tables.push_back(Entries(msg, entries));
        // The block is moved away here, so the totals below work from `f` and `reg` and not from
        // `b`.
        doc.Blocks.push_back(std::move(b));

        // The first operation of a group creates its zeroed total. The name is written again by
        // each operation, so the last one's text is what prints.
        TGroupTotal& g = groups[f.Group];
        g.Name = coded("CDGRUPOBEM", "NMGRUPOBEM");
        g.Add(f);
        // The same figures go to the group and to the overall total, so the last row equals the
        // sum of the group rows.
        all.Add(f);
    }

    TPaperBlock totals;
    totals.Heading = msg.Msg("REL_TOTAIS_GRUPO");
    TPaperTable t;
    t.Columns = {msg.Msg("REL_GRUPO"),      msg.Msg("REL_QTDE"),      msg.Msg("REL_VRC_ANTES"),
                 msg.Msg("REL_VRC_DEPOIS"), msg.Msg("REL_VRF_ANTES"), msg.Msg("REL_VRF_DEPOIS")};
    t.Widths = {3, 1, 1.5, 1.5, 1.5, 1.5};
    t.AlignRight = {false, true, true, true, true, true};
    for (const auto& [code, g] : groups)
        t.Rows.push_back(g.Row(g.Name));
    // With three groups this is 3, the index of the overall row added next.
    t.TotalsFrom = t.Rows.size();
    t.Rows.push_back(all.Row(msg.Msg("REL_TOTAL")));
    totals.Tables.push_back(std::move(t));
    doc.Blocks.push_back(std::move(totals));

    TPaperBlock counts;
    counts.NewPage = true;
    counts.Heading = msg.Msg("REL_SITUACOES");
    TPaperTable c;
    c.Columns = {msg.Msg("REL_SITUACAO"), msg.Msg("REL_QTDE")};
    c.Widths = {3, 1};
    c.AlignRight = {false, true};
    // A fixed list keeps the order stable and gives a situation without operations a row with 0.
    for (std::string_view s : {kSituacaoPendente, kSituacaoProcessado, kSituacaoLoteGerado}) {
        // Looked up with find, so an absent situation is not added to the map.
        const auto it = bySituation.find(std::string(s));
        c.Rows.push_back(
            {SituationText(msg, s), std::to_string(it == bySituation.end() ? 0 : it->second)});
    }
    c.TotalsFrom = c.Rows.size();
    // This is the number of operations read, not a sum of the rows above.
    c.Rows.push_back({msg.Msg("REL_TOTAL"), std::to_string(all.Count)});
    counts.Tables.push_back(std::move(c));
    doc.Blocks.push_back(std::move(counts));
    return doc;
}

namespace {

// A `marked` of -1 means no month is to be marked; the month rows then supply everything else.
plat::TChart Chart(const TMessages& msg, TBook book, const projection::TBookProjection& p,
                   projection::TMonth marked) {
    plat::TChart c;
    c.Title = msg.Msg(book == TBook::Accounting ? "PROJ_CONTABIL" : "PROJ_FISCAL");
    c.LineAxis = msg.Msg("PROJ_EIXO_RESTANTE");
    c.BarAxis = msg.Msg("PROJ_EIXO_ENCARGO");
    c.MarkText = msg.Msg("PROJ_DATA_OPER");
    // The flag in each series is true for the charges, drawn as bars, and false for the remaining
    // values, drawn as lines.
    plat::TChartSeries rb{msg.Msg("PROJ_RESTANTE_ANTES"), false, {}},
        ra{msg.Msg("PROJ_RESTANTE_DEPOIS"), false, {}}, cb{msg.Msg("PROJ_ENCARGO_ANTES"), true, {}},
        ca{msg.Msg("PROJ_ENCARGO_DEPOIS"), true, {}};
    plat::TPaperTable& t = c.Table;
    t.Caption = c.Title;
    t.Columns = {
        msg.Msg("PROJ_MES"),       msg.Msg("PROJ_ENCARGO_ANTES"),  msg.Msg("PROJ_ENCARGO_DEPOIS"),
        msg.Msg("PROJ_DIFERENCA"), msg.Msg("PROJ_RESTANTE_ANTES"), msg.Msg("PROJ_RESTANTE_DEPOIS")};
    t.Widths = {1, 1.5, 1.5, 1.5, 1.5, 1.5};
    t.AlignRight = {false, true, true, true, true, true};
    for (std::size_t i = 0; i < p.Rows.size(); ++i) {
        const projection::TMonthRow& r = p.Rows[i];
        // Label, four series values and table row are added together for each month, so index `i`
        // means the same month in all of them and can serve as the mark.
        c.Labels.push_back(projection::MonthText(r.Month));
        if (r.Month == marked)
            c.Marked = static_cast<int>(i);
        // The series plot currency units while the table keeps exact cents: 123456 is plotted as
        // 1234.56.
        rb.Values.push_back(static_cast<double>(r.RemainingBefore) / 100.0);
        ra.Values.push_back(static_cast<double>(r.RemainingAfter) / 100.0);
        cb.Values.push_back(static_cast<double>(r.ChargeBefore) / 100.0);
        ca.Values.push_back(static_cast<double>(r.ChargeAfter) / 100.0);
        t.Rows.push_back({c.Labels.back(), Cents(r.ChargeBefore), Cents(r.ChargeAfter),
                          Cents(r.Difference()), Cents(r.RemainingBefore),
                          Cents(r.RemainingAfter)});
    }
    // An operation dated before the first month still to depreciate is marked at the start.
    if (c.Marked < 0 && !p.Rows.empty() && marked >= 0 && marked < p.Rows.front().Month)
        c.Marked = 0;
    c.Series = {rb, ra, cb, ca};
    return c;
}

} // namespace

plat::TChartDocument BuildProjectionChart(const TMessages& msg, const std::string& title,
                                          const projection::TProjection& p) {
    plat::TChartDocument d;
    d.Title = title;
    for (TBook book : {TBook::Accounting, TBook::Fiscal})
        d.Charts.push_back(Chart(msg, book, p.Of(book), p.OperationMonth));
    return d;
}

plat::TChartDocument BuildProjectionChart(const TMessages& msg, const std::string& title,
                                          const projection::TProjectionSums& sums) {
    plat::TChartDocument d;
    d.Title = title;
    // Chart's test for `marked >= 0` matters here: without it, -1 would count as a date before the
    // first row and mark that row.
    for (TBook book : {TBook::Accounting, TBook::Fiscal})
        d.Charts.push_back(Chart(msg, book, sums.Total(book), -1));
    return d;
}

} // namespace zep
