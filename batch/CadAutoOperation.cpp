// TfrmCadAuto: the operation data every operation of a run receives (date, type, motive,
// responsible, the new group and depreciation type of a transfer, the closing type and the
// remaining figures of a revaluation), their lookups, their checks on leaving a field, and the
// kind setup that switches the screen between the transfer's and the revaluation's fields.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/CodeCheck.h"

#include "library/Consiste.h"
#include "library/Showavi.h"
#include "records/CodeDomains.h"

#include <functional>
#include <utility>

using namespace plat;
using namespace zep::transfer;

namespace {

using Showavi::kBusyRead;

/// The check of a code edit on leaving it: an empty edit passes; otherwise the code is brought
/// to its width in the edit (a change of the edit when that alters it, so its change handler
/// runs), asked for, and its name shown, or refused with the focus kept in the edit.
TCodeCheck EditCheck(TEdit& code, int width, const char* unknown, TCodeAsk ask, TEdit& name,
                     const char* nameField, std::function<void(const char*)> refuse) {
    TCodeCheck c;
    c.Typed = code.Text();
    c.Adjust = {width, IntoEdit(code)};
    c.Keys.Unknown = unknown;
    c.Ask = std::move(ask);
    c.Accept = CopyToEdit(name, nameField);
    c.Refuse = std::move(refuse);
    return c;
}

} // namespace

// ---- operation type

void TfrmCadAuto::btnPesqTipoOperBeforePesq(TBtnPesquisa&) {
    Showavi::TBusy busy(kBusyRead, this);
    LoadChecked(*cdsPesqTipoOper, [&] { return Server().GetTipoOperac(Empresa()); });
}

void TfrmCadAuto::btnPesqTipoOperAfterPesq(TBtnPesquisa&) {
    // The code first: its change clears the name and the motive.
    dbeCdTipoOper->SetText(Str(*cdsPesqTipoOper, "CDTIPOOPERBEM"));
    dbeNmTipoOper->SetText(Str(*cdsPesqTipoOper, "NMTIPOOPERBEM"));
    ConfiguraTipo(Str(*cdsPesqTipoOper, "IDTIPOOPERBEM"));
    if (Cli_zep00701::StTipoOper == zep::kTipoOperReavaliacao)
        dbeVdUtil->SetText("0");
}

void TfrmCadAuto::dbeCdTipoOperExit(TControl&) {
    Vd_CdTipoOper();
}

void TfrmCadAuto::dbeCdTipoOperChange(TControl&) {
    tipoAceito_ = false;
    dbeNmTipoOper->SetText("");
    // A motive belongs to a type; its own change handler clears its name.
    dbeCDMOTIVOOPER->SetText("");
}

void TfrmCadAuto::Vd_CdTipoOper() {
    TCodeAsk ask{[this](const std::string& code) {
                     Showavi::TBusy busy(kBusyRead, this);
                     LoadChecked(*cdsPesqTipoOper,
                                 [&] { return Server().GetTipoOperac(Empresa(), code); });
                 },
                 cdsPesqTipoOper};
    TCodeCheck c = EditCheck(*dbeCdTipoOper, 6, "TIPOOPER_CAD", std::move(ask), *dbeNmTipoOper,
                             "NMTIPOOPERBEM", RefuseAt(dbeCdTipoOper));
    c.Accept = [this](const TDataSet& row) {
        dbeNmTipoOper->SetText(Str(row, "NMTIPOOPERBEM"));
        ConfiguraTipo(Str(row, "IDTIPOOPERBEM"));
    };
    CheckCode(c, kMayBeEmpty);
}

void TfrmCadAuto::ConfiguraTipo(const std::string& typeClass) {
    const bool transfer = zep::IsTransferTypeClass(typeClass);
    Cli_zep00701::StTipoOper = zep::OperationKindOfTypeClass(typeClass);
    grbReavalia->SetEnabled(!transfer);
    cbbTpOper->SetEnabled(!transfer);
    if (!transfer)
        cbbTpOper->SetItemIndex(0);
    PanTransfCont->SetEnabled(transfer);
    btnNovoGrupoBem->SetEnabled(transfer);
    btnNovoTipoDep->SetEnabled(transfer);
    for (TEdit* e : {dbeCdNovoGrupo, dbeCdTipoDepNovo})
        e->SetColor(transfer ? clInfoBk : clBtnFace);
    for (TEdit* e : {dbeVdUtil, dbeVrRes})
        e->SetColor(transfer ? clBtnFace : clWindow);
    tipoAceito_ = true;
}

// ---- motive and responsible

void TfrmCadAuto::btnPesqMotivoOperBeforePesq(TBtnPesquisa&) {
    if (Consiste::EmptyString(dbeCdTipoOper->Text()))
        Refuse(dbeCdTipoOper, "TIPOOPER_INF");
    Reopen(*qryPesqMotivoOper,
           {{"P_CDEMPRESA", Empresa()}, {"P_CDTIPOOPERBEM", dbeCdTipoOper->Text()}});
}

void TfrmCadAuto::btnPesqMotivoOperAfterPesq(TBtnPesquisa&) {
    dbeCDMOTIVOOPER->SetText(Str(*qryPesqMotivoOper, "CDMOTIVOOPER"));
    dbeNmMotivoOper->SetText(Str(*qryPesqMotivoOper, "NMMOTIVOOPER"));
}

void TfrmCadAuto::dbeCDMOTIVOOPERExit(TControl&) {
    Vd_CdMotivoOper();
}

void TfrmCadAuto::dbeCDMOTIVOOPERChange(TControl&) {
    dbeNmMotivoOper->SetText("");
}

void TfrmCadAuto::Vd_CdMotivoOper() {
    if (Consiste::EmptyString(dbeCDMOTIVOOPER->Text()))
        return;
    // A motive belongs to a type: the type first, before the motive is touched.
    if (Consiste::EmptyString(dbeCdTipoOper->Text()))
        Refuse(dbeCdTipoOper, "TIPOOPER_INF");
    CheckCode(EditCheck(*dbeCDMOTIVOOPER, 6, "MOTIVOOPER_CAD",
                        Reopening(*qryVdMotivoOper,
                                  {{"P_CDEMPRESA", Empresa()},
                                   {"P_CDTIPOOPERBEM", dbeCdTipoOper->Text()}},
                                  "P_CDMOTIVOOPER"),
                        *dbeNmMotivoOper, "NMMOTIVOOPER", RefuseAt(dbeCDMOTIVOOPER)),
              kMayBeEmpty);
}

void TfrmCadAuto::btnOperRespBeforePesq(TBtnPesquisa&) {
    qryPesqOperResp->Close();
    qryPesqOperResp->Open();
}

void TfrmCadAuto::btnOperRespAfterPesq(TBtnPesquisa&) {
    dbeCdOperResp->SetText(Str(*qryPesqOperResp, "CDOPERADOR"));
    dbeNmOperResp->SetText(Str(*qryPesqOperResp, "NMOPERADOR"));
}

void TfrmCadAuto::dbeCdOperRespExit(TControl&) {
    Vd_CdOper();
}

void TfrmCadAuto::dbeCdOperRespChange(TControl&) {
    dbeNmOperResp->SetText("");
}

void TfrmCadAuto::Vd_CdOper() {
    CheckCode(EditCheck(*dbeCdOperResp, 12, "CDCDOPER_CAD",
                        Reopening(*qryVdOperResp, "P_CDOPERADOR"), *dbeNmOperResp, "NMOPERADOR",
                        RefuseAt(dbeCdOperResp)),
              kMayBeEmpty);
}

void TfrmCadAuto::depDataExit(TControl&) {
    depData->CheckValidDate();
}

// ---- the transfer's new group and depreciation type

void TfrmCadAuto::btnNovoGrupoBemBeforePesq(TBtnPesquisa&) {
    Reopen(*qryPesqNovoGrupoBem, {{"P_CDEMPRESA", Empresa()}});
}

void TfrmCadAuto::btnNovoGrupoBemAfterPesq(TBtnPesquisa&) {
    dbeCdNovoGrupo->SetText(Str(*qryPesqNovoGrupoBem, "CDGRUPOBEM"));
    dbeNmNovoGruboBem->SetText(Str(*qryPesqNovoGrupoBem, "NMGRUPOBEM"));
}

void TfrmCadAuto::dbeCdNovoGrupoExit(TControl&) {
    Vd_CdNovoGrupo();
}

void TfrmCadAuto::dbeCdNovoGrupoChange(TControl&) {
    dbeNmNovoGruboBem->SetText("");
}

void TfrmCadAuto::Vd_CdNovoGrupo() {
    CheckCode(EditCheck(*dbeCdNovoGrupo, 6, "GRUPOBEM_CAD",
                        Reopening(*qryVdNovoGrupoBem, {{"P_CDEMPRESA", Empresa()}}, "P_CDGRUPOBEM"),
                        *dbeNmNovoGruboBem, "NMGRUPOBEM", RefuseAt(dbeCdNovoGrupo)),
              kMayBeEmpty);
}

void TfrmCadAuto::btnNovoTipoDepBeforePesq(TBtnPesquisa&) {
    Reopen(*qryPesqTipoDeprec, {{"P_CDEMPRESA", Empresa()}});
}

void TfrmCadAuto::btnNovoTipoDepAfterPesq(TBtnPesquisa&) {
    dbeCdTipoDepNovo->SetText(Str(*qryPesqTipoDeprec, "CDTIPODEPREC"));
    dbeNmTipoDepNovo->SetText(Str(*qryPesqTipoDeprec, "NMTIPODEPREC"));
    dbeNovoIncentivo->SetText(Str(*qryPesqTipoDeprec, "VRTXINCFISTPDEP"));
    dbeNovoCoefic->SetText(Str(*qryPesqTipoDeprec, "NRCOETIPODEP"));
}

void TfrmCadAuto::dbeCdTipoDepNovoExit(TControl&) {
    Vd_TipoDeprec();
}

void TfrmCadAuto::dbeCdTipoDepNovoChange(TControl&) {
    dbeNmTipoDepNovo->SetText("");
}

void TfrmCadAuto::Vd_TipoDeprec() {
    CheckCode(EditCheck(*dbeCdTipoDepNovo, 6, "TIPODEPREC_CAD",
                        Reopening(*qryVdTipoDeprec, {{"P_CDEMPRESA", Empresa()}}, "P_CDTIPODEPREC"),
                        *dbeNmTipoDepNovo, "NMTIPODEPREC", RefuseAt(dbeCdTipoDepNovo)),
              kMayBeEmpty);
}

// ---- keys

void TfrmCadAuto::cbbTpOperKeyPress(TControl&, char32_t& key) {
    key = 0;
}

void TfrmCadAuto::dbeVdUtilKeyPress(TControl&, char32_t& key) {
    KeepDigits(key);
}
