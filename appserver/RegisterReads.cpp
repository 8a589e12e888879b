// GetRegTransContabil: the period's register. Beside the list's read, whose reply stays as it
// is, it gives who included, processed and posted each operation and when, and the asset's
// figures before and after: what a processed operation replaced comes from the snapshot its
// cancel would restore, so the register and the projection show exactly what processing wrote.

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Rates.h"
#include "appserver/detail/Records.h"
#include "records/OperationRecords.h"

#include <unordered_map>

namespace zep::server::detail {
namespace {

using plat::TValue;

/// Each processed operation's snapshot: column, value replaced, value written.
struct TSnapshot {
    // Keyed by the asset's column name, as the figure names are looked up below.
    std::unordered_map<std::string, std::pair<TValue, TValue>> Columns;
};

// A value is stored in one of three neighbouring columns, text, number or date, starting at
// `first`. The first that is not null wins, and the date is converted only when the other two are
// null.
TValue Typed(const TRow& r, std::size_t first) {
    if (!r[first].IsNull())
        return r[first];
    if (!r[first + 1].IsNull())
        return r[first + 1];
    return TDatabase::DateOf(r[first + 2]);
}

// Adds the conditions to a statement that already ends in a WHERE clause and names CAPAOPERABEM as
// C. Each value joins `params` in the order of its question mark, so the caller must have put in
// those of the earlier marks. Both queries below use it, so the snapshots read are those of the
// operations listed.
std::string Filtered(std::string sql, const TArgs& args, std::vector<TValue>& params,
                     const std::string& number) {
    // As the list's read: an open bound is no bound, the end date counts as the whole day.
    if (const auto start = args.Date(1)) {
        sql += " AND C.DTCAPAOPEBEM >= ?";
        params.emplace_back(start->DatePart());
    }
    if (const auto end = args.Date(2)) {
        sql += " AND C.DTCAPAOPEBEM <= ?";
        // With an end date of 31 March, an operation of that day at 15:00 is still included.
        params.emplace_back(end->EndOfDay());
    }
    if (!number.empty()) {
        sql += " AND C.NRSEQCAPAOPEBEM = ?";
        params.emplace_back(number);
    }
    return sql;
}

} // namespace

// Loads the snapshots of the chosen operations into memory first, then reads the operations and
// builds each output row from both. When nothing matches, the reply is a packet without rows, not
// an error.
plat::TCallReply GetRegTransContabil(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(3, kWidthNumero);
    // This one list sets the order of the selected figures and of both groups in the output row,
    // so the register's layout has to follow it.
    const auto& figures = RegisterFigureColumns();

    std::unordered_map<std::string, TSnapshot> snapshots;
    {
        std::vector<TValue> params{TValue(company)};
        const std::string sql = Filtered(
            "SELECT S.NRSEQCAPAOPEBEM, S.NMCOLUNABEM, S.DSANTERIOR, S.VRANTERIOR, S.DTANTERIOR, "
            "S.DSGRAVADO, S.VRGRAVADO, S.DTGRAVADO FROM SNAPPROCBEM S JOIN CAPAOPERABEM C ON "
            "C.CDEMPRESA = S.CDEMPRESA AND C.NRSEQCAPAOPEBEM = S.NRSEQCAPAOPEBEM WHERE "
            "S.CDEMPRESA = ?",
            args, params, number);
        env.Db.QueryEach(sql, params, [&](const TRow& r) {
            // Columns 2 to 4 hold the value replaced, 5 to 7 the value written.
            snapshots[r[0].Text()].Columns[r[1].Text()] = {Typed(r, 2), Typed(r, 5)};
        });
    }

    // The rows are read by position further down: a column added or moved here shifts the
    // constants declared before the loop, and the status read at 4.
    std::string select =
        "SELECT C.NRSEQCAPAOPEBEM, I.NRSEQITCAPAOPE, C.DTCAPAOPEBEM, C.IDIDENTCAPAOPER, "
        "C.IDSITCAPAOPER, C.IDTIPOFECHAOPER, C.CDTIPOOPERBEM, T.NMTIPOOPERBEM, C.CDMOTIVOOPER, "
        "M.NMMOTIVOOPER, C.CDBEMATIVO, B.CDPATRIBEMATIVO, B.NMBEMATIVO, B.CDGRUPOBEM, "
        "G.NMGRUPOBEM, C.CDOPERESPOPERA, OR_.NMOPERADOR, C.CDOPEINCCAPA, OI.NMOPERADOR, "
        "C.DTINCCAPAOPER, C.CDOPEPROCCAPA, OP.NMOPERADOR, C.DTPROCCAPAOPER, C.CDOPECTBLCAPA, "
        "OC.NMOPERADOR, C.DTCTBLCAPAOPER, I.CDGRUPOITCNOVO, GN.NMGRUPOBEM, I.CDTIPDEPITCNOVO, "
        "TN.NMTIPODEPREC, I.QTMESDEPITCNOVO, I.VRFALTADEPNOVO, I.VRTAXDEPITCNOVO, "
        "GN.QTMESDEPREFISC, TN.NRCOETIPODEP, TN.VRTXINCFISTPDEP, B.DTINIDEPRECBEM, "
        "B.DTULTDEPBEM";
    // Column names cannot be bound as parameters, so they are joined into the text; none comes
    // from the request.
    for (std::string_view column : figures)
        select += ", B." + std::string(column);
    // Left joins keep an operation whose item, asset or operator is not found, with nulls in those
    // columns. An operation with several items gives one row for each.
    select += " FROM CAPAOPERABEM C "
              "LEFT JOIN ITCAPAOPERABEM I ON I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = "
              "C.NRSEQCAPAOPEBEM "
              "LEFT JOIN BEMATIVO B ON B.CDEMPRESA = C.CDEMPRESA AND B.CDBEMATIVO = C.CDBEMATIVO "
              "LEFT JOIN GRUPOBEM G ON G.CDEMPRESA = B.CDEMPRESA AND G.CDGRUPOBEM = B.CDGRUPOBEM "
              "LEFT JOIN GRUPOBEM GN ON GN.CDEMPRESA = I.CDEMPRESA AND GN.CDGRUPOBEM = "
              "I.CDGRUPOITCNOVO "
              "LEFT JOIN TIPODEPREC TN ON TN.CDEMPRESA = I.CDEMPRESA AND TN.CDTIPODEPREC = "
              "I.CDTIPDEPITCNOVO "
              "LEFT JOIN TIPOOPERBEM T ON T.CDEMPRESA = C.CDEMPRESA AND T.CDTIPOOPERBEM = "
              "C.CDTIPOOPERBEM "
              "LEFT JOIN MOTIVOOPER M ON M.CDEMPRESA = C.CDEMPRESA AND M.CDTIPOOPERBEM = "
              "C.CDTIPOOPERBEM AND M.CDMOTIVOOPER = C.CDMOTIVOOPER "
              "LEFT JOIN OPERADOR OR_ ON OR_.CDOPERADOR = C.CDOPERESPOPERA "
              "LEFT JOIN OPERADOR OI ON OI.CDOPERADOR = C.CDOPEINCCAPA "
              "LEFT JOIN OPERADOR OP ON OP.CDOPERADOR = C.CDOPEPROCCAPA "
              "LEFT JOIN OPERADOR OC ON OC.CDOPERADOR = C.CDOPECTBLCAPA "
              "WHERE C.CDEMPRESA = ?";
    std::vector<TValue> params{TValue(company)};
    const std::string sql = Filtered(std::move(select), args, params, number) +
                            " ORDER BY C.DTCAPAOPEBEM, C.NRSEQCAPAOPEBEM";

    // The first 34 columns go as stored; the new type's coefficient and incentive give the
    // fiscal rate in their place; then the two dates and the figures.
    constexpr std::size_t kCoefficient = 34, kIncentive = 35, kFiscalPeriod = 33, kFirstFigure = 38;
    TPacketWriter w(FieldDefs(RegisterLayout()));
    TRow row;
    env.Db.QueryEach(sql, params, [&](const TRow& stored) {
        row.assign(stored.begin(), stored.begin() + kCoefficient);
        // The rate needs both the fiscal period and the coefficient; without either it is null. A
        // missing incentive counts as zero.
        const bool priced = stored[kFiscalPeriod].IsFloat() && stored[kCoefficient].IsFloat();
        row.push_back(priced ? TValue(FiscalRate(
                                   stored[kFiscalPeriod].Float(), stored[kCoefficient].Float(),
                                   stored[kIncentive].IsFloat() ? stored[kIncentive].Float() : 0.0))
                             : TValue());
        // Stored columns 36 and 37, the asset's two dates, which land at 35 and 36 because one
        // rate replaced two columns.
        row.push_back(stored[kIncentive + 1]);
        row.push_back(stored[kIncentive + 2]);
        const auto snapshot = snapshots.find(stored[0].Text());
        // A null status counts as not processed, like a pending one.
        const bool processed = stored[4].IsText() && stored[4].Text() != kSituacaoPendente;
        std::vector<TValue> after;
        for (std::size_t i = 0; i < figures.size(); ++i) {
            // Without a snapshot entry both values are the asset's present one. Say the asset
            // holds 75 now and this operation's snapshot says 100 became 80: the row shows 100
            // before and 80 after, whatever later operations did. A pending operation without a
            // snapshot shows 75 before and null after.
            TValue before = stored[kFirstFigure + i], written = before;
            if (snapshot != snapshots.end()) {
                const auto c = snapshot->second.Columns.find(std::string(figures[i]));
                if (c != snapshot->second.Columns.end()) {
                    before = c->second.first;
                    written = c->second.second;
                }
            }
            row.push_back(before);
            after.push_back(processed ? written : TValue());
        }
        // The values after follow all the values before, so with N figures the row has 37 + 2N
        // columns.
        row.insert(row.end(), after.begin(), after.end());
        w.Row(row);
    });
    return PacketReply(w.Finish());
}

} // namespace zep::server::detail
