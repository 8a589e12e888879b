// SetCancelaContabiliza: cancels a posting ("4" -> "2"), taking exactly the operation's lines out
// of its lot while the lot is not released.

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

plat::TCallReply SetCancelaContabiliza(TCallEnv& env, const TArgs& args) {
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(1, kWidthNumero);
    TWriteTransaction tx(env, args.Request());
    // A request already carried out gets the same empty reply, without a second attempt that the
    // situation check would refuse.
    if (tx.Applied())
        return {};
    const TOperationFigures op(env.Db, company, number);
    if (op.Situation() != kSituacaoLoteGerado)
        op.Refuse("a operação não está contabilizada");
    // Derived from the stored date exactly as SetContabilizar does, so both reach the same lot.
    const plat::TDateTime month = LotMonth(op.Date());
    // No answer about the lot counts as not released. The check precedes the delete, so a released
    // lot keeps its lines.
    if (LockLot(env.Db, company, month, false, env.Operator).value_or(false))
        op.Refuse(Wording("LOTE_LIB"));
    env.Db.Exec("DELETE FROM ITLOTECTBL WHERE CDEMPRESA = ? AND DTMESLOTECTBL = ? AND "
                "NRSEQCAPAOPEBEM = ?",
                {TValue(company), TValue(month), TValue(number)});
    // Clears the three columns SetContabilizar filled; back in the processed situation, the
    // operation can be posted again or cancelled by SetCancelar.
    env.Db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = ?, CDOPECTBLCAPA = NULL, "
                "DTCTBLCAPAOPER = NULL, CDRESPCTBLCAPA = NULL WHERE CDEMPRESA = ? AND "
                "NRSEQCAPAOPEBEM = ?",
                {TValue(kSituacaoProcessado), TValue(company), TValue(number)});
    tx.Commit();
    return {};
}

} // namespace zep::server::detail
