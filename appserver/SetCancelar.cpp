// SetCancelar: cancels a processing ("2" -> "1"), putting back exactly what it wrote to the asset.

#include "appserver/Codes.h"
#include "appserver/detail/AssetSnapshot.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/OperationFigures.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {

using plat::TValue;

plat::TCallReply SetCancelar(TCallEnv& env, const TArgs& args) {
    // The closing type and the kind passed by reference are not used: the stored header decides,
    // and the kind comes back unchanged.
    const std::string company = args.Code(0, kWidthEmpresa);
    const std::string number = args.Code(1, kWidthNumero);
    TWriteTransaction tx(env, args.Request());
    if (tx.Applied())
        return {};
    const TOperationFigures op(env.Db, company, number);
    if (op.Situation() == kSituacaoPendente)
        op.Refuse("a operação não está processada");
    if (op.Situation() == kSituacaoLoteGerado)
        op.Refuse("a operação está contabilizada; cancele a contabilização antes");
    // A later processing was checked against the figures this one wrote.
    if (const std::string later = op.LaterProcessed(env.Db); !later.empty())
        op.Refuse("a operação " + later +
                  " do mesmo bem foi processada depois desta e deve ser "
                  "cancelada antes");
    RestoreProcessing(env.Db, op);
    // The entries stay with the operation, read-only while it is pending.
    env.Db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = ?, NRORDPROCBEM = NULL, "
                "CDOPEPROCCAPA = NULL, DTPROCCAPAOPER = NULL, CDRESPPROCCAPA = NULL WHERE "
                "CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
                {TValue(kSituacaoPendente), TValue(company), TValue(number)});
    tx.Commit();
    return {};
}

} // namespace zep::server::detail
