// TfrmCadAuto: the operation data every operation of a run receives (date, type, motive,
// responsible, the new group and depreciation type of a transfer, the closing type and the
// remaining figures of a revaluation), their lookups, their checks on leaving a field, and the
// kind setup that switches the screen between the transfer's and the revaluation's fields.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/detail/ScreenCalls.h"

#include "library/Consiste.h"
#include "library/Showavi.h"
#include "records/CodeDomains.h"

#include <initializer_list>
#include <utility>

using namespace plat;
using namespace zep::transfer::detail;

namespace {

constexpr int kBusyRead = 6;

/// Brings the code in the edit to its width (a change of the edit when that alters it, so its
/// change handler runs); false when the edit is empty and there is nothing to check.
bool Adjusted(TEdit& code, int width) {
    if (Consiste::EmptyString(code.Text()))
        return false;
    code.SetText(Consiste::Ajusta(code.Text(), width));
    return true;
}

/// Runs a query again with these parameter values.
void Reopen(TSqlQuery& q, std::initializer_list<std::pair<const char*, std::string>> params) {
    q.Close();
    for (const auto& [name, value] : params)
        q.ParamByName(name).SetAsString(value);
    q.Open();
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
    if (!Adjusted(*dbeCdTipoOper, 6))
        return;
    {
        Showavi::TBusy busy(kBusyRead, this);
        LoadChecked(*cdsPesqTipoOper,
                    [&] { return Server().GetTipoOperac(Empresa(), dbeCdTipoOper->Text()); });
    }
    if (cdsPesqTipoOper->IsEmpty())
        Refuse(dbeCdTipoOper, "TIPOOPER_CAD");
    dbeNmTipoOper->SetText(Str(*cdsPesqTipoOper, "NMTIPOOPERBEM"));
    ConfiguraTipo(Str(*cdsPesqTipoOper, "IDTIPOOPERBEM"));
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
    if (Consiste::EmptyString(dbeCdTipoOper->Text()))
        Refuse(dbeCdTipoOper, "TIPOOPER_INF");
    Adjusted(*dbeCDMOTIVOOPER, 6);
    Reopen(*qryVdMotivoOper, {{"P_CDEMPRESA", Empresa()},
                              {"P_CDTIPOOPERBEM", dbeCdTipoOper->Text()},
                              {"P_CDMOTIVOOPER", dbeCDMOTIVOOPER->Text()}});
    if (qryVdMotivoOper->IsEmpty())
        Refuse(dbeCDMOTIVOOPER, "MOTIVOOPER_CAD");
    dbeNmMotivoOper->SetText(Str(*qryVdMotivoOper, "NMMOTIVOOPER"));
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
    if (!Adjusted(*dbeCdOperResp, 12))
        return;
    Reopen(*qryVdOperResp, {{"P_CDOPERADOR", dbeCdOperResp->Text()}});
    if (qryVdOperResp->IsEmpty())
        Refuse(dbeCdOperResp, "CDCDOPER_CAD");
    dbeNmOperResp->SetText(Str(*qryVdOperResp, "NMOPERADOR"));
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
    if (!Adjusted(*dbeCdNovoGrupo, 6))
        return;
    Reopen(*qryVdNovoGrupoBem,
           {{"P_CDEMPRESA", Empresa()}, {"P_CDGRUPOBEM", dbeCdNovoGrupo->Text()}});
    if (qryVdNovoGrupoBem->IsEmpty())
        Refuse(dbeCdNovoGrupo, "GRUPOBEM_CAD");
    dbeNmNovoGruboBem->SetText(Str(*qryVdNovoGrupoBem, "NMGRUPOBEM"));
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
    if (!Adjusted(*dbeCdTipoDepNovo, 6))
        return;
    Reopen(*qryVdTipoDeprec,
           {{"P_CDEMPRESA", Empresa()}, {"P_CDTIPODEPREC", dbeCdTipoDepNovo->Text()}});
    if (qryVdTipoDeprec->IsEmpty())
        Refuse(dbeCdTipoDepNovo, "TIPODEPREC_CAD");
    dbeNmTipoDepNovo->SetText(Str(*qryVdTipoDeprec, "NMTIPODEPREC"));
}

// ---- keys

void TfrmCadAuto::cbbTpOperKeyPress(TControl&, char32_t& key) {
    key = 0;
}

void TfrmCadAuto::dbeVdUtilKeyPress(TControl&, char32_t& key) {
    KeepDigits(key);
}
