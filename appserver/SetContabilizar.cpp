// SetContabilizar: posts a processed accounting transfer ("2" -> "4"): its entries, balanced in
// cents, are copied into the lot of its company and month.

#include "appserver/Codes.h"
#include "appserver/detail/AccountingLot.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/OperationFigures.h"
#include "appserver/detail/Wordings.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {

using plat::TValue;

plat::TCallReply SetContabilizar(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(2, kWidthNumero);
    const std::string responsible = args.Code(4, kWidthOperador);
    TWriteTransaction tx(env, args.Request());
    if (tx.Applied())
        return {};
    const TOperationFigures op(env.Db, company, number);
    // Tested apart from the next check so that an operation already posted gets its own message
    // rather than "not processed".
    if (op.Situation() == kSituacaoLoteGerado)
        op.Refuse(Wording("Cont_J_Proc"));
    if (op.Situation() != kSituacaoProcessado)
        op.Refuse("a operação não está processada");
    if (op.Ident() != "09" || op.Closing() != "C")
        op.Refuse("somente uma transferência contábil de fechamento contábil é contabilizada");

    // Just the entries of the operation's own item are read, in sequence order.
    const auto entries = env.Db.Query(
        "SELECT NRSEQCTBLITCAPA, IDTIPOOPERCONT, CDCONTCTBL, CDHISTPADR, VRCONTCTBLITC FROM "
        "CTBLITCAPAOPER WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? AND NRSEQITCAPAOPE = ? "
        "ORDER BY NRSEQCTBLITCAPA",
        {TValue(company), TValue(number), TValue(op.ItemNumber())});
    if (entries.empty())
        op.Refuse(Wording("PRO_CTBL"));
    // Sums are kept in whole cents so that equality is exact: 0.10 + 0.20 against 0.30 differs as
    // doubles, but is 30 against 30 here.
    long long debits = 0, credits = 0;
    std::vector<TRow> lines;
    const plat::TDateTime month = LotMonth(op.Date());
    for (const TRow& e : entries) {
        // An entry marked "D" adds to the debits; any other mark adds to the credits.
        const long long cents = CentsOf(e[4].Float());
        (e[1].Text() == "D" ? debits : credits) += cents;
        // The amount is rebuilt from the cents, so the lot receives the very values that were
        // balanced. The order of the values must match the column list given to InsertRows below.
        lines.push_back({TValue(company), TValue(month), TValue(number), TValue(op.ItemNumber()),
                         e[0], e[1], e[2], e[3], TValue(static_cast<double>(cents) / 100.0)});
    }
    // Checked before the lot is locked, so an unbalanced operation is refused without touching it.
    if (debits != credits)
        op.Refuse("Débitos e créditos da contabilização não conferem (diferença " +
                  CentsText(debits > credits ? debits - credits : credits - debits) + ").");

    // The lock is taken before the lines go in, and the released state is judged from its result;
    // no answer counts as not released.
    const auto released = LockLot(env.Db, company, month, true, env.Operator);
    if (released.value_or(false))
        op.Refuse("o lote contábil de " + LotMonthText(month) +
                  " está liberado e não recebe novas contabilizações");
    env.Db.InsertRows("ITLOTECTBL",
                      {"CDEMPRESA", "DTMESLOTECTBL", "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE",
                       "NRSEQCTBLITCAPA", "IDTIPOOPERCONT", "CDCONTCTBL", "CDHISTPADR",
                       "VRITLOTECTBL"},
                      lines);
    // These columns are the ones SetCancelaContabiliza clears again. An empty responsible is
    // stored as an empty value, not as blank text.
    env.Db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = ?, CDOPECTBLCAPA = ?, "
                "DTCTBLCAPAOPER = ?, CDRESPCTBLCAPA = ? WHERE CDEMPRESA = ? AND "
                "NRSEQCAPAOPEBEM = ?",
                {TValue(kSituacaoLoteGerado), TValue(env.Operator), TValue(plat::TClock::Now()),
                 responsible.empty() ? TValue() : TValue(responsible), TValue(company),
                 TValue(number)});
    tx.Commit();
    return {};
}

} // namespace zep::server::detail
