/*
 * Seeds an empty database with two demonstration companies, adds generated assets to a company,
 * and audits stored figures. SeedDemo writes reference rows, assets and pending operations in one
 * transaction, in that order because operations copy figures from the stored assets. After the
 * commit it sends some operations through the server's own processing, then marks write-offs and
 * sets passwords. Assets is shared with GenerateAssets, and its figures repeat for the same
 * company, first index and day. CheckInvariants only reads, and returns one sentence for each
 * fault.
 */
#include "appserver/DemoData.h"

#include "appserver/Admin.h"
#include "appserver/Codes.h"
#include "appserver/Passwords.h"
#include "appserver/Schema.h"
#include "appserver/TransferModule.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

#include <cmath>
#include <cstdint>

namespace zep::server {
namespace {

using plat::TDateTime;
using plat::TValue;

// Rounds to two decimals, halves away from zero. The amounts of an asset are rounded this way
// before they are stored, and CheckInvariants later allows them a difference below half a cent.
double Cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Counts months from year zero so that a shift may cross years either way. January 2024 shifted by
// -2 is 24288 - 2 = 24286; divided by 12 that is year 2023, remainder 10, so 1 November 2023. The
// total must not be negative.
TDateTime FirstOfMonth(int year, int month, int shift) {
    int index = year * 12 + (month - 1) + shift;
    return TDateTime::Encode(index / 12, index % 12 + 1, 1);
}
// The day before the first of the following month, so month lengths and leap years need no table:
// for February 2024 it is 1 March less one day, 29 February.
TDateTime LastOfMonth(int year, int month, int shift) {
    return FirstOfMonth(year, month, shift + 1).AddDays(-1);
}

// The accounting and the fiscal books each have a period in months, and 0 means that the book does
// not depreciate. AssetRow looks at the months only, never at the "S"/"N" flags, so a group with
// "N" must also have 0 in the matching period, as groups 000004 and 000006 do.
struct TGroup {
    const char* Code;
    const char* Name;
    double Months;
    const char* Depreciates;
    const char* DepreciatesFiscal;
    double FiscalMonths;
};
constexpr TGroup kGroups[] = {
    {"000001", "Edificações", 300, "S", "S", 300},
    {"000002", "Máquinas e equipamentos", 120, "S", "S", 120},
    {"000003", "Veículos", 60, "S", "S", 60},
    {"000004", "Móveis e utensílios", 120, "S", "N", 0},
    {"000005", "Computadores e periféricos", 60, "S", "S", 36},
    {"000006", "Terrenos", 0, "N", "N", 0},
};

// The coefficient multiplies the yearly rate of both books, while the incentive is a percentage
// added to the fiscal rate alone. With 36 fiscal months, coefficient 1 and incentive 10, the
// fiscal rate is 1200 / 36 * 1.1, about 36.67 percent a year.
struct TDeprType {
    const char* Code;
    const char* Name;
    double Coefficient;
    double Incentive;
};
constexpr TDeprType kTypes[] = {
    {"000001", "Normal", 1, 0},
    {"000002", "Acelerada - dois turnos", 1.5, 0},
    {"000003", "Acelerada - três turnos", 2, 0},
    {"000004", "Incentivada", 1, 10},
};

// Runs parallel to kGroups: AssetRow picks the noun and the group with one index. A new group
// needs a noun at the same place and a larger modulus in AssetRow.
constexpr const char* kAssetNouns[] = {
    "Galpão", "Torno mecânico", "Caminhão", "Mesa de escritório", "Servidor", "Terreno"};

/// A small deterministic generator, so every seeding gives the same figures.
struct TRandom {
    std::uint64_t State;
    // Gives a number from 0 to n - 1, so n must be above zero. The state is a linear congruential
    // sequence that wraps modulo 2^64, which is defined for unsigned numbers; the result comes
    // from the high bits because the low ones of such a sequence repeat after few steps.
    int Below(int n) {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((State >> 33) % static_cast<std::uint64_t>(n));
    }
};

// AssetRow fills its values in exactly this order, so a column added or moved here must be added
// or moved there as well. GenerateAssets also relies on CDBEMATIVO being second.
const std::vector<std::string> kAssetColumns = {
    "CDEMPRESA",       "CDBEMATIVO",       "CDPATRIBEMATIVO",  "NMBEMATIVO",     "CDFILIAL",
    "CDGRUPOBEM",      "CDTIPODEPREC",     "QTATUABEMATIVO",   "VRAQUIBEMATIVO", "VRINIDEPBEM",
    "VRJADEPBEMATIVO", "VRULTDEPBEM",      "VRFALTADEPBEM",    "DTINIDEPRECBEM", "DTULTDEPBEM",
    "DTFINDEPBEM",     "QTMESDEPBEM",      "QTMESJADEPBEM",    "QTMESFALTADBEM", "VRTAXANODEPBEM",
    "QTMESDEPBEMFISC", "QTMESJADEPBEMFIS", "QTMESFALTDBEMFIS", "VRJADEPBEMFIS",  "VRFALTDEPBEMFIS",
    "VRTXANODEPBEMFI", "DTBAIXATOTABEMA"};

/// One asset's row. Every fourth depreciating asset is fully depreciated, so some asset's months
/// already depreciated equal its group's period; every seventh has not started.
TRow AssetRow(const std::string& company, long long index, TRandom& rnd, TDateTime today) {
    // Indexes start at 1 and go through the groups in turn: 1 is a building, 6 is land, and 7 is a
    // building again.
    const int g = static_cast<int>((index - 1) % 6);
    const TGroup& group = kGroups[g];
    // Multiples of nine are tested first, so asset 45 gets the incentive type and not the
    // two-shift one. The three-shift type is seeded but given to no asset.
    const TDeprType& type = kTypes[index % 9 == 0 ? 3 : (index % 5 == 0 ? 1 : 0)];
    const auto parts = today.Decode();
    const double acquisition = Cents(1000.0 + rnd.Below(4999000) / 10.0);
    const double period = group.Months;
    // The test for four comes before the one for seven, so asset 28 is fully depreciated and not
    // unstarted. The remaining assets draw from 1 to period - 1 months, so neither zero nor the
    // full period comes up by chance. Land keeps 0.
    double done = 0;
    if (period > 0)
        done = index % 4 == 0 ? period
                              : (index % 7 == 0 ? 0 : 1 + rnd.Below(static_cast<int>(period) - 1));
    const double monthly = period > 0 ? acquisition / period : 0;
    // A fully depreciated asset takes the acquisition value itself, so nothing is left over from
    // rounding the monthly share.
    const double already = done >= period && period > 0 ? acquisition : Cents(monthly * done);
    // The last depreciation was at the end of the month before last, so operations dated up to
    // four weeks back lie after it on any day of the month; the start lies `done` months before.
    const TDateTime start =
        FirstOfMonth(parts.year, parts.month, done > 0 ? -static_cast<int>(done) - 1 : 0);
    // In June 2024 with 3 months done, the start is 1 February and the last depreciation 30 April,
    // which makes three whole months. An asset without depreciated months has Null here.
    const TValue lastValue = done > 0 ? TValue(LastOfMonth(parts.year, parts.month, -2)) : TValue();
    TDateTime end;
    // The period is counted inclusively from the start. In June 2024 a period of 60 with 3 months
    // done shifts by 60 - 3 - 2 = 55 to 31 January 2029, 60 months from 1 February 2024. With
    // nothing done the start is this month and the shift 59. At full depreciation the end equals
    // the last depreciation, and land ends on its start date.
    end = period > 0 ? LastOfMonth(parts.year, parts.month,
                                   static_cast<int>(period - done) - (done > 0 ? 2 : 1))
                     : start;
    // The fiscal books run beside the accounting ones but stop at their own period. A computer
    // with 40 of 60 months done has 36 of 36 fiscal months done, so its fiscal value is used up
    // while the accounting books still have 20 months to go. With a fiscal period of 0 nothing is
    // depreciated and the whole acquisition value remains.
    const double fiscal = group.FiscalMonths;
    const double fiscalDone = std::min(done, fiscal);
    const double fiscalAlready =
        fiscal > 0 ? (fiscalDone >= fiscal ? acquisition : Cents(acquisition / fiscal * fiscalDone))
                   : 0;
    const std::string code = ZeroPad(index, kWidthBem);
    // Rates are percent a year: 1200 / 120 months is 10, and coefficient 1.5 makes it 15. A period
    // of 0 gives rate 0 instead of a division by zero. The trailing Null is the write-off date,
    // which SeedDemo fills for one asset code later.
    return TRow{
        TValue(company),
        TValue(code),
        TValue("PAT-" + company + "-" + ZeroPad(index, 6)),
        TValue(std::string(kAssetNouns[g]) + " " + ZeroPad(index, 4)),
        TValue(ZeroPad(1 + index % 3, kWidthFilial)),
        TValue(group.Code),
        TValue(type.Code),
        TValue(static_cast<double>(1 + (index % 10 == 0 ? rnd.Below(9) : 0))),
        TValue(acquisition),
        TValue(acquisition),
        TValue(already),
        TValue(done > 0 ? Cents(monthly) : 0.0),
        TValue(Cents(acquisition - already)),
        TValue(start),
        lastValue,
        TValue(end),
        TValue(period),
        TValue(done),
        TValue(period - done),
        TValue(period > 0 ? 1200.0 / period * type.Coefficient : 0.0),
        TValue(fiscal),
        TValue(fiscalDone),
        TValue(fiscal - fiscalDone),
        TValue(fiscalAlready),
        TValue(Cents(acquisition - fiscalAlready)),
        TValue(fiscal > 0 ? 1200.0 / fiscal * type.Coefficient * (1 + type.Incentive / 100) : 0.0),
        TValue()};
}

void Insert(TDatabase& db, const char* table, const std::vector<std::string>& columns,
            const std::vector<TRow>& rows) {
    db.InsertRows(table, columns, rows);
}

// Writes one company's full set of reference rows, each with the company's code, so the two
// companies share none. Rows that others refer to go in before them: types before their motives,
// accounts and histories before the pairs that join them.
void SeedReference(TDatabase& db, const std::string& company, const std::string& name) {
    Insert(db, "EMPRESA", {"CDEMPRESA", "NMEMPRESA"}, {{TValue(company), TValue(name)}});
    Insert(db, "FILIAL", {"CDEMPRESA", "CDFILIAL", "NMFILIAL"},
           {{TValue(company), TValue("0001"), TValue("Matriz")},
            {TValue(company), TValue("0002"), TValue("Filial Campinas")},
            {TValue(company), TValue("0003"), TValue("Filial Curitiba")}});
    std::vector<TRow> groups, types;
    for (const TGroup& g : kGroups)
        groups.push_back({TValue(company), TValue(g.Code), TValue(g.Name), TValue(g.Months),
                          TValue(g.Depreciates), TValue(g.DepreciatesFiscal),
                          TValue(g.FiscalMonths)});
    Insert(db, "GRUPOBEM",
           {"CDEMPRESA", "CDGRUPOBEM", "NMGRUPOBEM", "QTMESDEPREGRBEM", "IDDEPRECIAGRBEM",
            "IDDEPRECIAFISC", "QTMESDEPREFISC"},
           groups);
    for (const TDeprType& t : kTypes)
        types.push_back({TValue(company), TValue(t.Code), TValue(t.Name), TValue(t.Coefficient),
                         TValue(t.Incentive)});
    Insert(db, "TIPODEPREC",
           {"CDEMPRESA", "CDTIPODEPREC", "NMTIPODEPREC", "NRCOETIPODEP", "VRTXINCFISTPDEP"}, types);
    // Two types carry the identifier "06", so operations of type 000007 are treated as
    // revaluations just like those of 000006.
    Insert(
        db, "TIPOOPERBEM", {"CDEMPRESA", "CDTIPOOPERBEM", "NMTIPOOPERBEM", "IDTIPOOPERBEM"},
        {{TValue(company), TValue("000006"), TValue("Reavaliação"), TValue("06")},
         {TValue(company), TValue("000007"), TValue("Reavaliação por laudo técnico"), TValue("06")},
         {TValue(company), TValue("000009"), TValue("Transferência contábil"), TValue("09")}});
    // Motive 000002 exists for the transfer type only: a motive belongs to one type.
    Insert(
        db, "MOTIVOOPER", {"CDEMPRESA", "CDTIPOOPERBEM", "CDMOTIVOOPER", "NMMOTIVOOPER"},
        {{TValue(company), TValue("000006"), TValue("000001"), TValue("Laudo de avaliação")},
         {TValue(company), TValue("000006"), TValue("000003"), TValue("Ajuste de vida útil")},
         {TValue(company), TValue("000007"), TValue("000001"), TValue("Laudo de avaliação")},
         {TValue(company), TValue("000009"), TValue("000001"), TValue("Reclassificação contábil")},
         {TValue(company), TValue("000009"), TValue("000002"), TValue("Correção de cadastro")}});
    // The last column is the kind that decides which field of a line holds its value: 01 the date,
    // 02 the amount, 03 the text.
    Insert(db, "ESPECIFICABEM",
           {"CDEMPRESA", "CDESPECIFICABEM", "NMESPECIFICABEM", "IDESPECIFICABEM"},
           {{TValue(company), TValue("000001"), TValue("Data do laudo"), TValue("01")},
            {TValue(company), TValue("000002"), TValue("Valor do laudo"), TValue("02")},
            {TValue(company), TValue("000003"), TValue("Responsável técnico"), TValue("03")},
            {TValue(company), TValue("000004"), TValue("Número do processo"), TValue("03")}});
    // A code is accepted on a line only when it is paired with the operation's type here. A
    // transfer, type 000009, therefore takes 000004 and refuses the appraisal codes.
    Insert(db, "ESPECTIPOOPER", {"CDEMPRESA", "CDTIPOOPERBEM", "CDESPECIFICABEM"},
           {{TValue(company), TValue("000006"), TValue("000001")},
            {TValue(company), TValue("000006"), TValue("000002")},
            {TValue(company), TValue("000006"), TValue("000003")},
            {TValue(company), TValue("000007"), TValue("000001")},
            {TValue(company), TValue("000009"), TValue("000004")}});
    Insert(db, "CONTACTBL",
           {"CDEMPRESA", "CDCONTCTBL", "NMCONTCTBL", "IDDEBCONTCTBL", "IDCRECONTCTBL"},
           {{TValue(company), TValue("1.2.3.01.0001"), TValue("Imobilizado - edificações"),
             TValue("S"), TValue("S")},
            {TValue(company), TValue("1.2.3.01.0002"), TValue("Imobilizado - máquinas"),
             TValue("S"), TValue("S")},
            {TValue(company), TValue("1.2.3.09.0001"), TValue("Depreciação acumulada"), TValue("N"),
             TValue("S")},
            {TValue(company), TValue("3.1.1.01.0001"), TValue("Despesa de depreciação"),
             TValue("S"), TValue("N")},
            {TValue(company), TValue("4.1.1.01.0001"), TValue("Reserva de reavaliação"),
             TValue("N"), TValue("S")}});
    Insert(db, "HISTPADR",
           {"CDEMPRESA", "CDHISTPADR", "DSHISTPADR", "IDDEBHISTPADR", "IDCREHISTPADR"},
           {{TValue(company), TValue("0001"), TValue("Transferência entre grupos do imobilizado"),
             TValue("S"), TValue("S")},
            {TValue(company), TValue("0002"), TValue("Reavaliação de bem do imobilizado"),
             TValue("S"), TValue("S")},
            {TValue(company), TValue("0003"), TValue("Estorno de depreciação"), TValue("S"),
             TValue("N")},
            {TValue(company), TValue("0004"), TValue("Ajuste de depreciação acumulada"),
             TValue("N"), TValue("S")}});
    // The loops give two accounts times two histories, four pairs, and three single ones follow.
    // The entries built in SeedOperations use accounts 1.2.3.01.0001 and 1.2.3.01.0002 with
    // history 0001, so those pairs must stay.
    std::vector<TRow> pairs;
    for (const char* account : {"1.2.3.01.0001", "1.2.3.01.0002"})
        for (const char* history : {"0001", "0002"})
            pairs.push_back({TValue(company), TValue(account), TValue(history)});
    pairs.push_back({TValue(company), TValue("1.2.3.09.0001"), TValue("0004")});
    pairs.push_back({TValue(company), TValue("3.1.1.01.0001"), TValue("0003")});
    pairs.push_back({TValue(company), TValue("4.1.1.01.0001"), TValue("0002")});
    Insert(db, "HISTCONTCTBL", {"CDEMPRESA", "CDCONTCTBL", "CDHISTPADR"}, pairs);
}

std::vector<TRow> Assets(const std::string& company, long long first, int count, TDateTime today) {
    // The seed mixes the first index with the last character of the company's code, which must not
    // be empty. One generator serves all rows in turn, so a row's figures also depend on the rows
    // drawn before it; changing how many numbers AssetRow draws changes every later asset.
    TRandom rnd{static_cast<std::uint64_t>(first * 7919 + company.back())};
    std::vector<TRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(AssetRow(company, first + i, rnd, today));
    return rows;
}

/// One operation: header, item and, for a transfer that is processed, its accounting entries.
/// Every operation is stored pending; those meant processed or posted go through the server's own
/// processing afterwards, so their asset figures, snapshots and lots are what processing makes.
struct TDemoOperation {
    const char* Number;
    const char* Asset;
    const char* Type;
    const char* Motive;
    // "09" makes the operation a transfer; any other value takes the revaluation path in
    // SeedOperations, so it must agree with the identifier of the type given above.
    const char* Ident;
    // The state the operation should reach in the end. The header is written as pending whatever
    // stands here; ProcessOperations and the building of entries read this field.
    std::string_view Situation;
    const char* Closing;
    /// The operation's date, in days before today; less than four weeks, so after every last
    /// depreciation. Negative: that many days into the month three months back (a past lot).
    int DaysAgo;
    const char* NewGroup;
    const char* NewType;
    /// A transfer's new period and rate; a revaluation's remaining life (at most the months
    /// left of its closing kind) and remaining value (negative: none).
    double NewMonths;
    // Used for transfers only: SeedOperations replaces a revaluation's rate with one worked out
    // from its remaining months.
    double NewRate;
    double NewValue;
};

// Op 4's asset has not started depreciating, so its date may lie in a past month, whose lot was
// released; op 5's asset was written off after the revaluation. Transfers go to a group whose
// period is above any months already depreciated.
constexpr TDemoOperation kDemoOperations[] = {
    {"0000000001", "0000000002", "000009", "000001", "09", kSituacaoPendente, "C", 5, "000001",
     "000001", 300, 4, -1},
    {"0000000002", "0000000003", "000006", "000001", "06", kSituacaoPendente, "F", 3, nullptr,
     nullptr, 12, 0, -1},
    {"0000000003", "0000000005", "000009", "000002", "09", kSituacaoProcessado, "C", 10, "000002",
     "000002", 120, 15, -1},
    {"0000000004", "0000000006", "000009", "000001", "09", kSituacaoLoteGerado, "C", -10, "000002",
     "000001", 120, 10, -1},
    {"0000000005", "0000000007", "000007", "000001", "06", kSituacaoProcessado, "C", 2, nullptr,
     nullptr, 24, 0, -1},
};

void SeedOperations(TDatabase& db, const std::string& company, TDateTime now) {
    const TDateTime today = now.DatePart();
    const auto parts = today.Decode();
    std::vector<TRow> headers, items, entries;
    for (const TDemoOperation& op : kDemoOperations) {
        // The columns are read below by position, from a[0], the group, to a[15], the fiscal rate,
        // so their order must not change alone. An asset that was not generated, as when the first
        // company has fewer than seven, leaves its operation out.
        const auto asset = db.QueryOne(
            "SELECT CDGRUPOBEM, CDTIPODEPREC, QTMESDEPBEM, VRTAXANODEPBEM, VRFALTADEPBEM, "
            "VRAQUIBEMATIVO, VRJADEPBEMATIVO, VRULTDEPBEM, DTINIDEPRECBEM, DTULTDEPBEM, "
            "DTFINDEPBEM, QTATUABEMATIVO, QTMESFALTADBEM, QTMESFALTDBEMFIS, VRFALTDEPBEMFIS, "
            "VRTXANODEPBEMFI FROM BEMATIVO "
            "WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
            {TValue(company), TValue(op.Asset)});
        if (!asset)
            continue;
        const TRow& a = *asset;
        // A value of 5 means five days before today. A value of -10 in June starts from 1 March
        // and adds 9 days, giving 10 March.
        const TDateTime date =
            op.DaysAgo >= 0 ? today.AddDays(-op.DaysAgo)
                            : FirstOfMonth(parts.year, parts.month, -3).AddDays(-op.DaysAgo - 1);
        const bool transfer = std::string(op.Ident) == "09";
        double months = op.NewMonths, rate = op.NewRate;
        // The old figures as the screen stores them: a transfer's are the asset's period and
        // accounting rate; a revaluation's the months and value its closing kind's books have
        // still to depreciate, and that books' rate, which the revaluation is checked against.
        TValue oldMonths = a[2], oldValue = a[4], oldRate = a[3];
        if (!transfer) {
            const bool fiscal = std::string(op.Closing) == "F";
            oldMonths = fiscal ? a[13] : a[12];
            oldValue = fiscal ? a[14] : a[4];
            oldRate = fiscal ? a[15] : a[3];
            // The revaluation's remaining life, within what the asset has left.
            months = std::min(months, oldMonths.Float());
            // If operation 2 asks for 12 months but its asset has 8 fiscal months left, the life
            // becomes 8 and the rate 1200 / 8 = 150 percent a year. With no months left the rate
            // is 0, which also avoids a division by zero.
            rate = months > 0 ? 1200.0 / months : 0.0;
        }
        headers.push_back({TValue(company), TValue(op.Number), TValue(op.Asset), TValue(op.Motive),
                           TValue("000000000001"), TValue("000000000001"), TValue("000000000002"),
                           TValue(op.Type), TValue(date), TValue(now), TValue(now),
                           TValue(op.Ident), TValue(kSituacaoPendente), TValue(),
                           TValue(op.Closing)});
        auto code = [](const char* c) { return c ? TValue(c) : TValue(); };
        // Each operation has a single item that carries the operation's own number. The values
        // follow the column list of the ITCAPAOPERABEM insert below, position by position. Dates
        // go through DateOf because SQLite hands them back as texts, and the two remaining group
        // and type codes are Null for a revaluation.
        items.push_back({TValue(company),
                         TValue(op.Number),
                         TValue(op.Number),
                         TValue(kSimulacao),
                         TValue(op.Asset),
                         a[1],
                         code(op.NewType),
                         a[0],
                         code(op.NewGroup),
                         TValue(1.0),
                         TValue(1.0),
                         TValue("000000000001"),
                         TValue("000000000001"),
                         TValue(now),
                         TDatabase::DateOf(a[10]),
                         TDatabase::DateOf(a[8]),
                         TDatabase::DateOf(a[9]),
                         TValue("Operação de demonstração"),
                         TValue(now),
                         TValue(0.0),
                         TValue(0.0),
                         a[11],
                         a[11],
                         TValue(months),
                         oldMonths,
                         TValue(0.0),
                         a[5],
                         a[6],
                         op.NewValue >= 0 ? TValue(op.NewValue) : TValue(),
                         oldValue,
                         oldRate,
                         a[4],
                         TValue(rate),
                         a[7],
                         a[5]});
        // The entries must exist before processing, since CheckInvariants expects a processed
        // transfer to have them in balance. Both sides carry the same amount, a tenth of the
        // acquisition value and at least one cent: 25,000.00 gives a debit and a credit of
        // 2,500.00. Operation 1 stays pending and gets none.
        if (transfer && op.Situation != kSituacaoPendente) {
            const double value = std::max(Cents(a[5].Float() / 10.0), 0.01);
            for (const auto& [order, side, account, history] :
                 {std::tuple{"001", "D", "1.2.3.01.0002", "0001"},
                  std::tuple{"002", "C", "1.2.3.01.0001", "0001"}})
                entries.push_back({TValue(company), TValue(kSimulacao), TValue(op.Number),
                                   TValue(op.Number), TValue(order), TValue(side), TValue(value),
                                   TValue(now), TValue("000000000001"), TValue("000000000001"),
                                   TValue(now), TValue(history), TValue(), TValue(account)});
        }
    }
    // Headers go in before the items that name them, and items before their entries and
    // especificação lines.
    Insert(db, "CAPAOPERABEM",
           {"CDEMPRESA", "NRSEQCAPAOPEBEM", "CDBEMATIVO", "CDMOTIVOOPER", "CDOPEATUCAPA",
            "CDOPEINCCAPA", "CDOPERESPOPERA", "CDTIPOOPERBEM", "DTCAPAOPEBEM", "DTATUCAPAOPER",
            "DTINCCAPAOPER", "IDIDENTCAPAOPER", "IDSITCAPAOPER", "NRSEQOPERABEM",
            "IDTIPOFECHAOPER"},
           headers);
    Insert(db, "ITCAPAOPERABEM",
           {"CDEMPRESA",       "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE",  "IDSIMULOPERABEM",
            "CDBEMATIVO",      "CDTIPDEPITCANTE", "CDTIPDEPITCNOVO", "CDGRUPOITCANTE",
            "CDGRUPOITCNOVO",  "COEFANTE",        "COEFNOVO",        "CDOPEATUITCAPA",
            "CDOPEINCITCAPA",  "DTINCITCAPAOPER", "DTFINDEPBEM",     "DTINIDEPRECBEM",
            "DTULTDEPBEM",     "DSOBSITCAPAOPER", "DTATUITCAPAOPER", "INCENTNOVO",
            "INCENTANTE",      "QTITCAPAOPEANTE", "QTITCAPAOPENOVO", "QTMESDEPITCNOVO",
            "QTMESDEPITCANTE", "VRITCAPAOPERA",   "VRINIDEPBEM",     "VRJADEPBEMATIVO",
            "VRFALTADEPNOVO",  "VRFALTADEPANTE",  "VRTAXDEPITCANTE", "VRFALTADEPBEM",
            "VRTAXDEPITCNOVO", "VRULTDEPBEM",     "VRAQUIBEMATIVO"},
           items);
    Insert(db, "CTBLITCAPAOPER",
           {"CDEMPRESA", "IDSIMULOPERABEM", "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE", "NRSEQCTBLITCAPA",
            "IDTIPOOPERCONT", "VRCONTCTBLITC", "DTINCCTBLITC", "CDOPEATUCTBLITC", "CDOPEINCCTBLITC",
            "DTATUOPECTBLITC", "CDHISTPADR", "LOCATE", "CDCONTCTBL"},
           entries);
    // The revaluation pending in operation 2 has its appraisal's date and technician.
    Insert(db, "ESPECITCAPAOPER",
           {"CDEMPRESA", "IDSIMULOPERABEM", "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE", "CDESPECIFICABEM",
            "DSESPECITCAPAOP", "DTESPECITCAPAOP", "VRESPECITCAPAOP", "DTINCESPEOPERA",
            "CDOPEINCESPOPER", "DTATUOPEESPOPER", "CDOPEATUESPOPER"},
           {{TValue(company), TValue(kSimulacao), TValue("0000000002"), TValue("0000000002"),
             TValue("000001"), TValue(), TValue(today.AddDays(-4)), TValue(), TValue(now),
             TValue("000000000001"), TValue(now), TValue("000000000001")},
            {TValue(company), TValue(kSimulacao), TValue("0000000002"), TValue("0000000002"),
             TValue("000003"), TValue("Eng. Carla Souza"), TValue(), TValue(), TValue(now),
             TValue("000000000001"), TValue(now), TValue("000000000002")}});
}

/// Carries the operations meant processed or posted through the server's own steps, as an
/// operator would, and releases the lot of the posted one's month.
void ProcessOperations(TDatabase& db, const std::string& company) {
    TNumberIssuer numbers(1);
    TReferenceCache references(0);
    TCallEnv env{db, "000000000001", numbers, references, std::string()};
    // Builds a request as a client would send it, with each argument as text. The arguments are
    // read by position, so the empty second one has to keep its place.
    auto call = [&](const char* method, const char* number) {
        plat::TCallRequest request;
        request.Method = method;
        for (std::string_view a :
             {std::string_view(company), std::string_view(), std::string_view(number), kSimulacao,
              std::string_view("000000000002")})
            request.Args.push_back(plat::TRemoteValue::FromText(std::string(a)));
        CallTransferModule(env, request);
    };
    // Of the demo operations, 3, 4 and 5 are processed and only 4 is then posted and has its lot
    // released. An operation left out for want of its asset has no stored date and is passed over.
    for (const TDemoOperation& op : kDemoOperations) {
        const auto date = db.QueryOne("SELECT DTCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? "
                                      "AND NRSEQCAPAOPEBEM = ?",
                                      {TValue(company), TValue(op.Number)});
        if (!date || op.Situation == kSituacaoPendente)
            continue;
        call("SetProcessar", op.Number);
        if (op.Situation == kSituacaoLoteGerado) {
            call("SetContabilizar", op.Number);
            // The lot is named by year and month, the first seven characters of the ISO text: a
            // date of 10 March 2024 gives "2024-03".
            const std::string month = plat::DateTimeToIso(TDatabase::DateOf((*date)[0]).DateTime());
            SetLotReleased(db, company, month.substr(0, 7), true, "000000000001");
        }
    }
}

} // namespace

TSeedReport SeedDemo(TDatabase& db, const TDemoOptions& options) {
    const TDateTime now = plat::TClock::Now();
    TSeedReport report;
    {
        // The block ends the transaction before ProcessOperations runs. The look for an existing
        // company stands inside it: on SQLite the write lock is already held, so a second seeding
        // cannot write between the look and the inserts, and the exception rolls back with nothing
        // stored.
        auto tx = db.WriteTransaction();
        if (db.QueryOne("SELECT CDEMPRESA FROM EMPRESA"))
            throw plat::EOperatorError("O banco de dados já contém empresas: os dados de "
                                       "demonstração não foram gravados.");
        Insert(db, "OPERADOR", {"CDOPERADOR", "NMOPERADOR"},
               {{TValue("000000000001"), TValue("Administrador do sistema")},
                {TValue("000000000002"), TValue("Ana Contadora")},
                {TValue("000000000003"), TValue("Bruno Analista")}});
        SeedReference(db, "01", "Zep Indústria de Máquinas Ltda");
        SeedReference(db, "02", "Zep Comércio e Serviços S.A.");
        // Both companies number their assets from 1, so the same asset codes exist in each; the
        // company is what tells them apart. The demo operations refer to codes up to 0000000007 in
        // company 01.
        Insert(db, "BEMATIVO", kAssetColumns,
               Assets("01", 1, options.AssetsFirstCompany, now.DatePart()));
        Insert(db, "BEMATIVO", kAssetColumns,
               Assets("02", 1, options.AssetsSecondCompany, now.DatePart()));
        SeedOperations(db, "01", now);
        // Every demo operator works on both companies but the analyst, who keeps to the first.
        Insert(db, "ACESSOEMPRESA", {"CDOPERADOR", "CDEMPRESA", "DTINCACESSO"},
               {{TValue("000000000001"), TValue("01"), TValue(now)},
                {TValue("000000000001"), TValue("02"), TValue(now)},
                {TValue("000000000002"), TValue("01"), TValue(now)},
                {TValue("000000000002"), TValue("02"), TValue(now)},
                {TValue("000000000003"), TValue("01"), TValue(now)}});
        tx.Commit();
    }
    ProcessOperations(db, "01");
    // One asset of each company was written off at the end of last month.
    const auto p = now.Decode();
    // The condition names no company on purpose of reaching asset 7 in both. It must follow
    // ProcessOperations, because operation 5 revalues that asset of company 01 while it is still
    // in use.
    db.Exec("UPDATE BEMATIVO SET DTBAIXATOTABEMA = ? WHERE CDBEMATIVO = ?",
            {TValue(LastOfMonth(p.year, p.month, -1)), TValue("0000000007")});
    for (const char* op : {"000000000001", "000000000002", "000000000003"}) {
        // Without a password in the options each operator gets a random one, which the report
        // returns so that it can be shown. A password the caller chose is set for all three and
        // left empty in the report.
        const std::string password = options.Password.empty() ? RandomPassword() : options.Password;
        SetOperatorPassword(db, op, password);
        report.Passwords.emplace_back(op, options.Password.empty() ? password : std::string());
    }
    SyncCounters(db);
    // The empty list refreshes the statistics of the whole database, outside the transaction
    // committed above as Analyze requires.
    db.Analyze({});
    return report;
}

std::vector<std::string> GenerateAssets(TDatabase& db, const std::string& company, int count) {
    auto tx = db.WriteTransaction();
    // The highest text is also the highest number because codes are padded to ten digits:
    // "0000000099" sorts before "0000000100". A company without assets gives a row holding Null,
    // and numbering then starts at 1.
    const auto top =
        db.QueryOne("SELECT MAX(CDBEMATIVO) FROM BEMATIVO WHERE CDEMPRESA = ?", {TValue(company)});
    const long long first =
        top && (*top)[0].IsText() ? std::atoll((*top)[0].Text().c_str()) + 1 : 1;
    auto rows = Assets(company, first, count, plat::TClock::Today());
    Insert(db, "BEMATIVO", kAssetColumns, rows);
    tx.Commit();
    db.Analyze({"BEMATIVO"});
    std::vector<std::string> codes;
    for (const TRow& r : rows)
        codes.push_back(r[1].Text());
    return codes;
}

std::vector<std::string> CheckInvariants(TDatabase& db) {
    std::vector<std::string> faults;
    bool periodReached = false;
    // The joined subquery takes fiscal revaluations only, but the MAX beside it looks at processed
    // or posted operations of every kind that wrote VRFALTDEPBEMFIS. If a later transfer wrote
    // that column, the highest order is the transfer's, nothing joins, and VRGRAVADO is Null. The
    // four parameters are the two states, given once for each subquery.
    db.QueryEach(
        "SELECT B.CDEMPRESA, B.CDBEMATIVO, B.VRINIDEPBEM, B.VRJADEPBEMATIVO, B.VRFALTADEPBEM, "
        "B.QTMESDEPBEM, B.QTMESJADEPBEM, B.QTMESFALTADBEM, B.VRJADEPBEMFIS, B.VRFALTDEPBEMFIS, "
        "B.QTMESDEPBEMFISC, B.QTMESJADEPBEMFIS, B.QTMESFALTDBEMFIS, B.DTINIDEPRECBEM, "
        "B.DTULTDEPBEM, B.DTFINDEPBEM, G.QTMESDEPREGRBEM, S.VRGRAVADO "
        "FROM BEMATIVO B JOIN GRUPOBEM G ON G.CDEMPRESA = B.CDEMPRESA AND G.CDGRUPOBEM = "
        "B.CDGRUPOBEM "
        // A fiscal revaluation of the remaining value in force: the fiscal books have no initial
        // value of their own, so their remaining value is the one the revaluation wrote.
        "LEFT JOIN (SELECT C.CDEMPRESA, C.CDBEMATIVO, S.VRGRAVADO, C.NRORDPROCBEM FROM "
        "CAPAOPERABEM C JOIN SNAPPROCBEM S ON S.CDEMPRESA = C.CDEMPRESA AND S.NRSEQCAPAOPEBEM = "
        "C.NRSEQCAPAOPEBEM AND S.NMCOLUNABEM = 'VRFALTDEPBEMFIS' WHERE C.IDIDENTCAPAOPER = '06' "
        "AND C.IDSITCAPAOPER IN (?, ?)) S ON S.CDEMPRESA = B.CDEMPRESA AND S.CDBEMATIVO = "
        "B.CDBEMATIVO AND S.NRORDPROCBEM = (SELECT MAX(C2.NRORDPROCBEM) FROM CAPAOPERABEM C2 "
        "JOIN SNAPPROCBEM S2 ON S2.CDEMPRESA = C2.CDEMPRESA AND S2.NRSEQCAPAOPEBEM = "
        "C2.NRSEQCAPAOPEBEM AND S2.NMCOLUNABEM = 'VRFALTDEPBEMFIS' WHERE C2.CDEMPRESA = "
        "B.CDEMPRESA AND C2.CDBEMATIVO = B.CDBEMATIVO AND C2.IDSITCAPAOPER IN (?, ?))",
        {TValue(kSituacaoProcessado), TValue(kSituacaoLoteGerado), TValue(kSituacaoProcessado),
         TValue(kSituacaoLoteGerado)},
        [&](const TRow& r) {
            const std::string who = "bem " + r[0].Text() + "/" + r[1].Text();
            auto num = [&](int i) { return r[static_cast<std::size_t>(i)].Float(); };
            auto check = [&](bool ok, const char* what) {
                if (!ok)
                    faults.push_back(who + ": " + what);
            };
            // Amounts are compared within half a cent because they are binary fractions: 1000.00
            // less 250.00 depreciated must leave 750.00. The remaining value may be zero but not
            // below.
            check(std::fabs(num(2) - num(3) - num(4)) < 0.005 && num(4) >= 0,
                  "valor a depreciar difere de valor inicial - valor depreciado");
            // Months are whole numbers, which a double holds exactly, so they are compared without
            // a tolerance.
            check(num(5) - num(6) == num(7) && num(7) >= 0,
                  "meses restantes diferem de período - meses depreciados");
            // Null means that no fiscal revaluation is in force, and the fiscal remainder is then
            // checked against the initial value. Otherwise it must equal the value the revaluation
            // wrote.
            if (r[17].IsNull())
                check(std::fabs(num(2) - num(8) - num(9)) < 0.005 && num(9) >= 0,
                      "valor fiscal a depreciar difere de valor inicial - valor depreciado fiscal");
            else
                check(std::fabs(num(17) - num(9)) < 0.005,
                      "valor fiscal a depreciar difere do valor da reavaliação fiscal");
            // A transfer to a group with a shorter fiscal period leaves no fiscal months, not
            // fewer than none.
            check(std::max(0.0, num(10) - num(11)) == num(12),
                  "meses fiscais restantes diferem de período fiscal - meses depreciados");
            const TValue start = TDatabase::DateOf(r[13]), last = TDatabase::DateOf(r[14]),
                         end = TDatabase::DateOf(r[15]);
            // Equality is allowed because land is stored with its end on its start date.
            check(start.DateTime() <= end.DateTime(),
                  "início da depreciação após o final previsto");
            // Null belongs to an asset that has not started depreciating and is no fault.
            if (!last.IsNull())
                check(start.DateTime() <= last.DateTime() && last.DateTime() <= end.DateTime(),
                      "última depreciação fora do intervalo início-final previsto");
            // Groups with a period of 0 are left out, since land would otherwise meet the
            // condition with 0 months of 0.
            if (num(16) > 0 && num(6) == num(16))
                periodReached = true;
        });
    // A demand on the data as a whole: at least one asset must have reached its group's period. A
    // database without assets therefore reports this fault too.
    if (!periodReached)
        faults.push_back("nenhum bem tem meses depreciados iguais ao período do seu grupo");
    // A processed operation keeps what it wrote and its place among the asset's processings; a
    // processed transfer has entries whose debits and credits balance.
    db.QueryEach(
        "SELECT C.CDEMPRESA, C.NRSEQCAPAOPEBEM, C.NRORDPROCBEM, C.IDIDENTCAPAOPER, "
        "(SELECT COUNT(*) FROM SNAPPROCBEM S WHERE S.CDEMPRESA = C.CDEMPRESA AND "
        "S.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM), "
        "(SELECT COUNT(*) FROM CTBLITCAPAOPER E WHERE E.CDEMPRESA = C.CDEMPRESA AND "
        "E.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM), "
        "(SELECT SUM(CASE WHEN E.IDTIPOOPERCONT = 'D' THEN E.VRCONTCTBLITC ELSE -E.VRCONTCTBLITC "
        "END) FROM CTBLITCAPAOPER E WHERE E.CDEMPRESA = C.CDEMPRESA AND E.NRSEQCAPAOPEBEM = "
        "C.NRSEQCAPAOPEBEM) "
        "FROM CAPAOPERABEM C WHERE C.IDSITCAPAOPER IN (?, ?) "
        "ORDER BY C.CDEMPRESA, C.NRSEQCAPAOPEBEM",
        {TValue(kSituacaoProcessado), TValue(kSituacaoLoteGerado)}, [&](const TRow& r) {
            const std::string who = "operação " + r[0].Text() + "/" + r[1].Text();
            if (!r[2].IsFloat())
                faults.push_back(who + ": processada sem ordem de processamento");
            if (r[4].Float() == 0)
                faults.push_back(who + ": processada sem os valores anteriores do bem");
            // Debits count as positive and credits as negative, so 2,500.00 on each side sums to
            // 0. Without entries the SUM is Null and would pass as 0, which is why their number is
            // tested first.
            if (r[3].Text() == "09" &&
                (r[5].Float() == 0 || std::fabs(r[6].IsFloat() ? r[6].Float() : 0.0) >= 0.005))
                faults.push_back(who + ": transferência processada sem contabilização que confere");
        });
    // An empty list means that every check held.
    return faults;
}

} // namespace zep::server
