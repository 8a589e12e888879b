// TfrmTransfContabil: the processing commands. The server does the work and sets the new
// situation; each command checks the situation shown, makes its calls, refreshes the list so the
// new situation shows, and tells the outcome.

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Showavi.h"

#include <utility>

using namespace plat;
using namespace zep::transfer;

void TfrmTransfContabil::HookProcessing() {
    sbtProcessar->OnClick = [this](TControl& s) { sbtProcessarClick(s); };
    sbtContabilizar->OnClick = [this](TControl& s) { sbtContabilizarClick(s); };
    sbtCancelaTrans->OnClick = [this](TControl& s) { sbtCancelaTransClick(s); };
    sbtCancelaConta->OnClick = [this](TControl& s) { sbtCancelaContaClick(s); };
}

void TfrmTransfContabil::Inform(const char* key) {
    msgPadrao->ShowMsg(key, mtInformation, mbOK);
}

bool TfrmTransfContabil::RunCommand(zep::TOperationCommand command) {
    const TDataSet& header = *cdsTransferContabil;
    zep::TCommandOperation op;
    op.Company = Empresa();
    for (auto [field, value] : {std::pair{"NRSEQCAPAOPEBEM", &op.Number},
                                {"CDOPERESPOPERA", &op.Responsible},
                                {"CDBEMATIVO", &op.Asset},
                                {"IDTIPOFECHAOPER", &op.Closing},
                                {"IDIDENTCAPAOPER", &op.Ident},
                                {"IDSITCAPAOPER", &op.Situation}})
        *value = Str(header, field);
    if (header.Active() && !header.IsEmpty())
        op.Date = header.FieldByName("DTCAPAOPEBEM").AsDateTime();
    zep::TCommandSeams seams;
    seams.Refuse = [this](const char* key) { Refuse(nullptr, key); };
    // The reads before the command proper are short: no busy indication.
    seams.Read = [](TClientDataSet& target, const zep::TCommandSeams::TCall& call) {
        LoadChecked(target, call);
    };
    seams.Write = [this](const zep::TCommandSeams::TCall& call) {
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        Consiste::CheckResultServ(call);
    };
    seams.Flags = cdsBloqNDepr;
    seams.Lot = cdsVerificaLote;
    zep::TTransferContabilServer server = Server();
    return zep::RunOperationCommand(command, server, op, Cli_zep00700::StTipoOper, seams);
}

void TfrmTransfContabil::sbtProcessarClick(TControl& sender) {
    RunCommand(zep::TOperationCommand::Process);
    // A failing refresh ends the command here: the operator sees that failure, not the success.
    sbtVerificarClick(sender);
    Inform("TRANS_PRO");
}

void TfrmTransfContabil::sbtContabilizarClick(TControl& sender) {
    RunCommand(zep::TOperationCommand::Post);
    sbtVerificarClick(sender);
    Inform("Cont_proc");
    // The posted entries, whatever page is in front; a failure here ends the command after the
    // success was told.
    Showavi::TBusy busy(Showavi::kBusyRead, this);
    LoadEntries();
}

void TfrmTransfContabil::sbtCancelaTransClick(TControl& sender) {
    if (!RunCommand(zep::TOperationCommand::Cancel))
        return;
    // A cancelled operation is back to its data: that page in front before the refresh, which
    // then reads no lines.
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    sbtVerificarClick(sender);
    Inform("TRANS_CANC");
}

void TfrmTransfContabil::sbtCancelaContaClick(TControl& sender) {
    if (!RunCommand(zep::TOperationCommand::CancelPosting))
        return;
    sbtVerificarClick(sender);
    Inform("CONT_CANC");
}
