// TfrmTransfContabil: the header's life cycle. Header and item are edited locally and stored
// together in one SetTransContabil; on the line pages the same commands act on the page's line.

#include "transfer/Cli_zep00700.h"
#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "catalog/Catalogs.h"
#include "library/Consiste.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "records/CodeDomains.h"

#include <stdexcept>

using namespace plat;
using namespace zep::transfer;

namespace {

using S = TDataSetState;

TfrmTransfContabil::TExisteItemCheck& ExisteItemCheck() {
    static TfrmTransfContabil::TExisteItemCheck check;
    return check;
}

/// The change packet of a dataset, or the empty text that tells the server "no changes".
std::string ChangesOf(const TClientDataSet& ds) {
    return ds.ChangeCount() > 0 ? ds.Delta() : "";
}

bool Confirmed(const TMessages& standard, const char* key) {
    return standard.ShowMsg(key, mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

void PostIfEditing(TDataSet& ds) {
    if (Editing(ds))
        ds.Post();
}

} // namespace

void TfrmTransfContabil::HookLifeCycle() {
    cdsTransferContabil->BeforePost = [this](TDataSet& ds) { cdsTransferContabilBeforePost(ds); };
}

bool TfrmTransfContabil::HasUnsentChanges() const {
    return cdsTransferContabil->ChangeCount() > 0 || cdsItCapa->ChangeCount() > 0 ||
           !unsentItemPacket_.empty();
}

void TfrmTransfContabil::SetExisteItemCheck(TExisteItemCheck check) {
    ExisteItemCheck() = std::move(check);
}

void TfrmTransfContabil::cdsTransferContabilBeforePost(TDataSet& header) {
    depDtOper->CheckValidDate();
    Vd_DtOper();
    Vd_CdTipoOper(kRequired);
    Vd_CdMotivoOper(kRequired);
    Vd_CdOper(kRequired);
    Vd_NrBem(kRequired);
    if (dbeIdTipoOper->Text() == msgPadrao->Msg("TRANSFERENCIA_CONTABIL")) {
        Vd_CdGrupoBem(kRequired);
        Vd_TipoDeprec(kRequired);
    } else {
        Vd_Campos_Reavaliacao();
    }
    depDtOper->CheckValidDate();
    CalculaTaxa();

    const bool inserting = header.State() == S::Insert;
    if (inserting && header.FieldByName("IDIDENTCAPAOPER").AsString() == zep::kIdentTransferencia &&
        dbeCdNovoGrupo->Text() == dbeCdGrupoAnte->Text() &&
        dbeCdTipoDepNovo->Text() == dbeCdTipoDepAnte->Text()) {
        pgcDadosOper->SetActivePage(tshDadosOperacao);
        Consiste::MensErro(msgPadrao->Msg("GRUPOBEM_DIFERENTE"), Consiste::TAfterError::Abort);
    }

    header.FieldByName("CDEMPRESA").SetAsString(medCdEmpresa->Text());
    header.FieldByName("IDSITCAPAOPER").SetAsString(zep::kSituacaoPendente);
    if (header.State() == S::Edit)
        header.FieldByName("CDBEMATIVO").SetAsString(Str(*cdsItCapa, "CDBEMATIVO"));
    header.FieldByName("CDOPEATUCAPA").SetAsString(Oribal::Operador());
    header.FieldByName("OPERATU").SetAsString(Oribal::NomeOperador());
    if (!inserting)
        return;
    header.FieldByName("CDOPEINCCAPA").SetAsString(Oribal::Operador());
    header.FieldByName("OPERINCL").SetAsString(Oribal::NomeOperador());
    // Drawn last, once every check passed: a refused post draws no number.
    const TRemoteValue number = Server().PrxCapaOperaBem(Empresa());
    header.FieldByName("NRSEQCAPAOPEBEM").SetAsString(ValueToText(number.ToValue()));
}

void TfrmTransfContabil::sbtConfirmarClick(TControl& sender) {
    // The command takes no focus: a group being typed is written first, so the check below
    // reads the group the operator sees. Only the group: the posts below gather every other
    // text themselves, and writing a cleared remaining life early would show it as "0" and
    // hide the refusal of a revaluation with neither life nor value.
    if (dbeCdNovoGrupo->Focused())
        Consiste::RefreshGrid(*this);
    // The stored operation counts itself: an item whose group is as stored needs no check,
    // and the server still refuses a real duplicate. A store the server refused left its item
    // browsing with the changes unsent, and is checked as before.
    const TClientDataSet& item = *cdsItCapa;
    const bool groupAsked =
        item.State() == S::Insert ||
        (item.State() == S::Edit && item.FieldByName("CDGRUPOITCNOVO").Value() !=
                                        item.FieldByName("CDGRUPOITCNOVO").OldValue()) ||
        (item.State() != S::Edit && HasUnsentChanges());
    if (pgcDadosOper->ActivePage() != tshEspecificacao && groupAsked) {
        if (!ExisteItemCheck())
            throw std::logic_error("the transfer existence check is not part of this package");
        // A group typed and not yet left is still as typed ("5"); it is stored at its width.
        std::string group = Str(*cdsItCapa, "CDGRUPOITCNOVO");
        if (!Consiste::EmptyString(group))
            group = Consiste::Ajusta(group, 6);
        const bool exists = ExisteItemCheck()(group, Str(*cdsItCapa, "CDBEMATIVO"), Empresa());
        if (exists) {
            // The group to change is shown, wherever the operator confirmed from.
            if (tshFormulario->Enabled())
                pgcPadrao->SetActivePage(tshFormulario);
            pgcDadosOper->SetActivePage(tshDadosOperacao);
            if (dbeCdNovoGrupo->CanFocus())
                dbeCdNovoGrupo->SetFocus();
            TMessages batch;
            zep::LoadCadAutoMessages(batch);
            Consiste::MensErro(batch.Msg("GRUPO_BEM_EXISTE"), Consiste::TAfterError::Abort);
        }
    }

    PostIfEditing(*cdsTransferContabil);
    PostIfEditing(*cdsItCapa);
    PostIfEditing(*cdsEspecOperaBem);
    PostIfEditing(*cdsCtblCapaOpe);

    std::string itemPacket = ChangesOf(*cdsItCapa);
    if (itemPacket.empty())
        itemPacket = unsentItemPacket_;
    StoreHeaderAndItem(ChangesOf(*cdsTransferContabil), std::move(itemPacket));
    const std::string stored = Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM");
    sbtVerificarClick(sender);
    // A date outside the period leaves the stored operation out of the list: the status line
    // says it was stored, rather than let it seem lost.
    if (!stored.empty() && Str(*cdsTransferContabil, "NRSEQCAPAOPEBEM") != stored)
        Application().Interaction().SetStatusText(
            msgPadrao->MsgFormat("OPER_FORA_PERIODO", {stored}));
}

void TfrmTransfContabil::StoreHeaderAndItem(std::string headerPacket, std::string itemPacket) {
    {
        Showavi::TBusy busy(Showavi::kBusyWrite, this);
        zep::TTransferContabilServer server = Server();
        Consiste::CheckResultServ([&] {
            return server.SetTransContabil(headerPacket, itemPacket, Cli_zep00700::StSetTipo);
        });
    }
    cdsTransferContabil->MergeChangeLog();
    cdsItCapa->MergeChangeLog();
    unsentItemPacket_.clear();
    // Merging changes no state, yet it ends what the enabling held open for the unsent changes.
    HabilitaBotao();
}

void TfrmTransfContabil::sbtCancelarClick(TControl& sender) {
    const TMessages& standard = *msgMensagensPadroes;
    const bool open = Editing(*cdsTransferContabil) || Editing(*cdsItCapa);
    const bool unsent = HasUnsentChanges();
    if ((open || unsent) && Confirmed(standard, "Canc")) {
        if (Editing(*cdsItCapa))
            cdsItCapa->Cancel();
        if (Editing(*cdsTransferContabil))
            cdsTransferContabil->Cancel();
        if (unsent) {
            // Changes the server refused never reached it: discard them and show the list as
            // the server holds it.
            unsentItemPacket_.clear();
            cdsItCapa->CancelUpdates();
            cdsTransferContabil->CancelUpdates();
            HabilitaBotao();
            sbtVerificarClick(sender);
        }
    }
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshEspecificacao && Editing(*cdsEspecOperaBem) && Confirmed(standard, "Canc"))
        cdsEspecOperaBem->Cancel();
    if (page == tshContabilizacao && Editing(*cdsCtblCapaOpe) && Confirmed(standard, "Canc"))
        cdsCtblCapaOpe->Cancel();
    if (!cdsTransferContabil->Active() || cdsTransferContabil->IsEmpty()) {
        pgcPadrao->SetActivePage(tshPadrao);
        tshFormulario->SetEnabled(false);
        tshEspecificacao->SetEnabled(false);
        tshContabilizacao->SetEnabled(false);
    }
}

void TfrmTransfContabil::sbtExcluirClick(TControl&) {
    const TMessages& standard = *msgMensagensPadroes;
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshEspecificacao || page == tshContabilizacao) {
        const bool onCharacteristicPage = page == tshEspecificacao;
        TDataSet& lines = onCharacteristicPage ? *cdsEspecOperaBem : *cdsCtblCapaOpe;
        TWinControl* grid = onCharacteristicPage ? static_cast<TWinControl*>(dbgEspecificacao)
                                                 : static_cast<TWinControl*>(dbgContabilizacao);
        if (ActiveControl() == grid && lines.State() == S::Browse && !lines.IsEmpty() &&
            Confirmed(standard, "Excl"))
            lines.Delete();
        return;
    }
    TClientDataSet& header = *cdsTransferContabil;
    if (!header.Active() || header.State() != S::Browse || !Confirmed(standard, "Excl"))
        return;
    if (cdsItCapa->Active() && !cdsItCapa->IsEmpty())
        cdsItCapa->Delete();
    // Taken now: deleting the header moves the list, and the move reloads the item.
    std::string itemPacket = ChangesOf(*cdsItCapa);
    header.Delete();
    try {
        StoreHeaderAndItem(ChangesOf(header), itemPacket);
    } catch (...) {
        // The item shown now belongs to the next operation; keep the refused deletion to send.
        unsentItemPacket_ = itemPacket;
        HabilitaBotao();
        throw;
    }
    dtsPadraoStateChange(*dtsPadrao);
}
