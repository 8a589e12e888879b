#include "transfer/OperationCommands.h"

#include "library/Consiste.h"
#include "records/CodeDomains.h"

namespace zep {

namespace {

/// A depreciation flag of the flags' reply that says the asset does not depreciate on those books.
constexpr std::string_view kNaoDeprecia = "N";
/// The lot situation that says the month's accounting lot is released.
constexpr std::string_view kLoteLiberado = "S";

std::string FirstText(const plat::TDataSet& ds, std::string_view field) {
    return ds.Active() && !ds.IsEmpty() ? ds.FieldByName(field).AsString() : std::string();
}

/// A revaluation whose asset does not depreciate on the books of its closing type is refused.
void RefuseNonDepreciatingAsset(TTransferContabilServer& server, const TCommandOperation& op,
                                const TCommandSeams& seams) {
    plat::TClientDataSet& flags = *seams.Flags;
    seams.Read(flags, [&] { return server.BloqNDeprec(op.Company, op.Asset); });
    if (op.Closing == kFechaContabil && FirstText(flags, "IDDEPRECIAGRBEM") == kNaoDeprecia)
        seams.Refuse("Bem_NDep_C");
    if (op.Closing == kFechaFiscal && FirstText(flags, "IDDEPRECIAFISC") == kNaoDeprecia)
        seams.Refuse("Bem_NDep_F");
}

} // namespace

std::string_view SituationFor(TOperationCommand command) {
    switch (command) {
    case TOperationCommand::Process:
        return kSituacaoPendente;
    case TOperationCommand::Post:
    case TOperationCommand::Cancel:
        return kSituacaoProcessado;
    case TOperationCommand::CancelPosting:
        return kSituacaoLoteGerado;
    }
    return {};
}

const char* WrongSituationKey(TOperationCommand command) {
    switch (command) {
    case TOperationCommand::Process:
        return "Trans_J_Proc";
    case TOperationCommand::Post:
        return "Cont_J_Proc";
    default:
        return nullptr;
    }
}

bool IsPosted(const TCommandOperation& op) {
    return op.Ident == kIdentTransferencia && op.Closing == kFechaContabil;
}

bool RunOperationCommand(TOperationCommand command, TTransferContabilServer& server,
                         const TCommandOperation& op, std::string& kind,
                         const TCommandSeams& seams) {
    // The kind travels with the cancel: it follows the operation's identification.
    if (command == TOperationCommand::Cancel)
        if (std::string own = OperationKindOf(op.Ident); !own.empty())
            kind = std::move(own);
    if (op.Situation != SituationFor(command)) {
        if (const char* key = WrongSituationKey(command))
            seams.Refuse(key);
        return false;
    }
    switch (command) {
    case TOperationCommand::Process:
        // Only a revaluation can meet an asset that does not depreciate on its books.
        if (kind == kTipoOperReavaliacao)
            RefuseNonDepreciatingAsset(server, op, seams);
        seams.Write([&] { return server.SetProcessar(op.Company, op.Number, op.Responsible); });
        break;
    case TOperationCommand::Post:
        seams.Write([&] { return server.SetContabilizar(op.Company, op.Number, op.Responsible); });
        break;
    case TOperationCommand::Cancel:
        seams.Write([&] {
            return server.SetCancelar(op.Company, op.Number, op.Responsible, op.Closing, kind);
        });
        break;
    case TOperationCommand::CancelPosting: {
        // The lot is the month's: asked by the first day of the operation's month, as a date.
        const plat::TDateTime month = Consiste::PriDiaMes(op.Date);
        seams.Read(*seams.Lot,
                   [&] { return server.GetVerificaSitlote(op.Company, op.Asset, month); });
        // Only a released lot stops here; the server refuses one by itself in any case.
        if (FirstText(*seams.Lot, "RESULTADO") == kLoteLiberado)
            seams.Refuse("LOTE_LIB");
        seams.Write(
            [&] { return server.SetCancelaContabiliza(op.Company, op.Number, op.Responsible); });
        break;
    }
    }
    return true;
}

} // namespace zep
