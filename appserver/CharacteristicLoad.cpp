// SetCarregaEspec: gives a pending operation's item a line, still without a value, for each
// especificação of the operation's type that it has none of.

#include "appserver/Codes.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/OperationLock.h"
#include "appserver/detail/WriteRecords.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {

using plat::TValue;

// Checks the request against the locked operation, then adds the missing lines in one statement.
// Both a repeated request and a successful one return an empty reply.
plat::TCallReply SetCarregaEspec(TCallEnv& env, const TArgs& args) {
    const std::string type = args.Code(0, kWidthCodigo), company = args.Code(1, kWidthEmpresa),
                      number = args.Code(2, kWidthNumero), item = args.Code(3, kWidthNumero);
    // The fifth argument names the operator as the screen knows it; the stamps are the session's.
    const std::string name = OperationName(company, number);
    TWriteTransaction tx(env, args.Request());
    // A request already applied ends here, before the checks, which could refuse it now that the
    // operation may have moved on.
    if (tx.Applied())
        return {};
    // Locked before the checks, so they still hold when the lines are inserted.
    const auto op = LockOperation(env.Db, company, number);
    if (!op)
        write::Refuse(name, "operação não cadastrada");
    if (op->Situation != kSituacaoPendente)
        write::Refuse(name, "as especificações só podem ser carregadas enquanto a operação está "
                            "pendente");
    if (type != op->Type)
        write::Refuse(name, "o tipo de operação " + plat::Shown(type) + " não é o da operação (" +
                                op->Type + ")");
    // The empty test comes first: an operation without an item would otherwise match an empty item
    // argument.
    if (op->Item.empty() || item != op->Item)
        write::Refuse(name, "o item " + plat::Shown(item) + " não é o item da operação");
    const TValue now(plat::TClock::Now()), by(env.Operator);
    // NOT EXISTS leaves existing lines and their values untouched. With three especificações for
    // the type and one already present, two lines are added; with none missing, nothing is
    // inserted and the call still succeeds. One moment and one operator fill both the creation and
    // the change stamps.
    env.Db.Exec(
        "INSERT INTO ESPECITCAPAOPER (CDEMPRESA, IDSIMULOPERABEM, NRSEQCAPAOPEBEM, NRSEQITCAPAOPE, "
        "CDESPECIFICABEM, DSESPECITCAPAOP, DTESPECITCAPAOP, VRESPECITCAPAOP, DTINCESPEOPERA, "
        "CDOPEINCESPOPER, DTATUOPEESPOPER, CDOPEATUESPOPER) "
        "SELECT T.CDEMPRESA, 'R', ?, ?, T.CDESPECIFICABEM, NULL, NULL, NULL, ?, ?, ?, ? "
        "FROM ESPECTIPOOPER T WHERE T.CDEMPRESA = ? AND T.CDTIPOOPERBEM = ? AND NOT EXISTS "
        "(SELECT 1 FROM ESPECITCAPAOPER L WHERE L.CDEMPRESA = T.CDEMPRESA AND L.NRSEQCAPAOPEBEM "
        "= ? AND L.NRSEQITCAPAOPE = ? AND L.CDESPECIFICABEM = T.CDESPECIFICABEM)",
        {TValue(number), TValue(item), now, by, now, by, TValue(company), TValue(type),
         TValue(number), TValue(item)});
    tx.Commit();
    return {};
}

} // namespace zep::server::detail
