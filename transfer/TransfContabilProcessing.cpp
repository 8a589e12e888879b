// TfrmTransfContabil: the processing commands. The server does the work and sets the new
// situation; each command checks the situation shown, makes its calls, refreshes the list so the
// new situation shows, and tells the outcome.

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Showavi.h"
#include "records/CodeDomains.h"

#include <string_view>

using namespace plat;
using namespace zep::transfer;

namespace {

/// A depreciation flag of `cdsBloqNDepr` that says the asset does not depreciate on those books.
constexpr std::string_view kNaoDeprecia = "N";
/// The lot situation of `cdsVerificaLote` that says the month's accounting lot is released.
constexpr std::string_view kLoteLiberado = "S";

} // namespace

void TfrmTransfContabil::HookProcessing() {
    sbtProcessar->OnClick = [this](TControl& s) { sbtProcessarClick(s); };
    sbtContabilizar->OnClick = [this](TControl& s) { sbtContabilizarClick(s); };
    sbtCancelaTrans->OnClick = [this](TControl& s) { sbtCancelaTransClick(s); };
    sbtCancelaConta->OnClick = [this](TControl& s) { sbtCancelaContaClick(s); };
}

void TfrmTransfContabil::Inform(const char* key) {
    msgPadrao->ShowMsg(key, mtInformation, mbOK);
}

void TfrmTransfContabil::RunProcessingCall(const TProcessingCall& call) {
    Showavi::TBusy busy(Showavi::kBusyWrite, this);
    zep::TTransferContabilServer server = Server();
    Consiste::CheckResultServ([&] { return call(server); });
}

void TfrmTransfContabil::RefuseNonDepreciatingAsset() {
    // A short read before the command proper: no busy indication.
    const TDataSet& header = *cdsTransferContabil;
    LoadChecked(*cdsBloqNDepr,
                [&] { return Server().BloqNDeprec(Empresa(), Str(header, "CDBEMATIVO")); });
    const std::string closing = Str(header, "IDTIPOFECHAOPER");
    if (closing == zep::kFechaContabil && Str(*cdsBloqNDepr, "IDDEPRECIAGRBEM") == kNaoDeprecia)
        Refuse(nullptr, "Bem_NDep_C");
    if (closing == zep::kFechaFiscal && Str(*cdsBloqNDepr, "IDDEPRECIAFISC") == kNaoDeprecia)
        Refuse(nullptr, "Bem_NDep_F");
}

void TfrmTransfContabil::sbtProcessarClick(TControl& sender) {
    const TDataSet& header = *cdsTransferContabil;
    if (Str(header, "IDSITCAPAOPER") != zep::kSituacaoPendente)
        Refuse(nullptr, "Trans_J_Proc");
    // Only a revaluation can meet an asset that does not depreciate on its books.
    if (Cli_zep00700::StTipoOper == zep::kTipoOperReavaliacao)
        RefuseNonDepreciatingAsset();
    RunProcessingCall([&](zep::TTransferContabilServer& server) {
        return server.SetProcessar(Empresa(), Str(header, "NRSEQCAPAOPEBEM"),
                                   Str(header, "CDOPERESPOPERA"));
    });
    // A failing refresh ends the command here: the operator sees that failure, not the success.
    sbtVerificarClick(sender);
    Inform("TRANS_PRO");
}

void TfrmTransfContabil::sbtContabilizarClick(TControl& sender) {
    const TDataSet& header = *cdsTransferContabil;
    if (Str(header, "IDSITCAPAOPER") != zep::kSituacaoProcessado)
        Refuse(nullptr, "Cont_J_Proc");
    RunProcessingCall([&](zep::TTransferContabilServer& server) {
        return server.SetContabilizar(Empresa(), Str(header, "NRSEQCAPAOPEBEM"),
                                      Str(header, "CDOPERESPOPERA"));
    });
    sbtVerificarClick(sender);
    Inform("Cont_proc");
    // The posted entries, whatever page is in front; a failure here ends the command after the
    // success was told.
    Showavi::TBusy busy(Showavi::kBusyRead, this);
    LoadEntries();
}

void TfrmTransfContabil::sbtCancelaTransClick(TControl& sender) {
    const TDataSet& header = *cdsTransferContabil;
    // The kind travels with the cancel: it follows the operation shown.
    if (const std::string kind = zep::OperationKindOf(Str(header, "IDIDENTCAPAOPER"));
        !kind.empty())
        Cli_zep00700::StTipoOper = kind;
    if (Str(header, "IDSITCAPAOPER") != zep::kSituacaoProcessado)
        return;
    RunProcessingCall([&](zep::TTransferContabilServer& server) {
        return server.SetCancelar(Empresa(), Str(header, "NRSEQCAPAOPEBEM"),
                                  Str(header, "CDOPERESPOPERA"), Str(header, "IDTIPOFECHAOPER"),
                                  Cli_zep00700::StTipoOper);
    });
    // A cancelled operation is back to its data: that page in front before the refresh, which
    // then reads no lines.
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    sbtVerificarClick(sender);
    Inform("TRANS_CANC");
}

void TfrmTransfContabil::sbtCancelaContaClick(TControl& sender) {
    const TDataSet& header = *cdsTransferContabil;
    if (Str(header, "IDSITCAPAOPER") != zep::kSituacaoLoteGerado)
        return;
    // The lot is the month's: asked by the first day of the operation's month, as a date. A short
    // read before the command proper: no busy indication.
    const TDateTime month = Consiste::PriDiaMes(header.FieldByName("DTCAPAOPEBEM").AsDateTime());
    LoadChecked(*cdsVerificaLote, [&] {
        return Server().GetVerificaSitlote(Empresa(), Str(header, "CDBEMATIVO"), month);
    });
    // Only a released lot stops the screen; the server refuses one by itself in any case.
    if (Str(*cdsVerificaLote, "RESULTADO") == kLoteLiberado)
        Refuse(nullptr, "LOTE_LIB");
    RunProcessingCall([&](zep::TTransferContabilServer& server) {
        return server.SetCancelaContabiliza(Empresa(), Str(header, "NRSEQCAPAOPEBEM"),
                                            Str(header, "CDOPERESPOPERA"));
    });
    sbtVerificarClick(sender);
    Inform("CONT_CANC");
}
