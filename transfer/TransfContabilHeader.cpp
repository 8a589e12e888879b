// TfrmTransfContabil: the header fields of an operation (type, motive, responsible, date), their
// lookups, their checks on leaving them and the clearing that keeps them consistent.

#include "transfer/TransfContabil.h"

#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"

#include "library/Showavi.h"
#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer;

// Wires the header edits and lookup buttons to their handlers and keeps each code in step with the
// texts shown beside it. A code enters either from a lookup, whose after-handler copies the chosen
// row, or by typing, which is checked on leaving the field by the matching Vd_ method. Both paths
// meet in the change handlers, which clear whatever depended on the old code, so a code has to be
// written before its name. The handlers share the header and item datasets: changing a stored
// header also puts its item into edit. Vd_DtOper checks the date against the selected asset.
void TfrmTransfContabil::HookHeader() {
    // The last two codes belong to the item but share the header's key filter, so they are hooked
    // here and not in HookItem.
    for (TDBEdit* code :
         {dbeCdTipoOper, dbeCdMotivoOper, dbeCdOperResp, dbeCdNovoGrupo, dbeCdTipoDepNovo})
        code->OnKeyPress = [this](TControl& s, char32_t& k) { dbeCdTipoOperKeyPress(s, k); };
    btnPesqTipoOper->OnBeforePesq = [this](TBtnPesquisa& s) { btnPesqTipoOperBeforePesq(s); };
    btnPesqTipoOper->OnAfterPesq = [this](TBtnPesquisa& s) { btnPesqTipoOperAfterPesq(s); };
    btnPesqMotivoOper->OnBeforePesq = [this](TBtnPesquisa& s) { btnPesqMotivoOperBeforePesq(s); };
    btnPesqMotivoOper->OnAfterPesq = [this](TBtnPesquisa& s) { btnPesqMotivoOperAfterPesq(s); };
    btnOperResp->OnBeforePesq = [this](TBtnPesquisa& s) { btnOperRespBeforePesq(s); };
    btnOperResp->OnAfterPesq = [this](TBtnPesquisa& s) { btnOperRespAfterPesq(s); };
    dbeCdTipoOper->OnExit = [this](TControl& s) { dbeCdTipoOperExit(s); };
    dbeCdMotivoOper->OnExit = [this](TControl& s) { dbeCdMotivoOperExit(s); };
    dbeCdOperResp->OnExit = [this](TControl& s) { dbeCdOperRespExit(s); };
    dbeCdTipoOper->OnChange = [this](TControl& s) { dbeCdTipoOperChange(s); };
    dbeCdMotivoOper->OnChange = [this](TControl& s) { dbeCdMotivoOperChange(s); };
    dbeCdOperResp->OnChange = [this](TControl& s) { dbeCdOperRespChange(s); };
    depDtOper->OnExit = [this](TControl& s) { depDtOperExit(s); };
    depDtOper->OnChange = [this](TControl& s) { depDtOperChange(s); };
}

// Any class that is not a transfer class, an empty one included, gets the revaluation text.
std::string TfrmTransfContabil::IdentificationTextOf(const std::string& typeClass) const {
    return msgPadrao->Msg(zep::IsTransferTypeClass(typeClass) ? "TRANSFERENCIA_CONTABIL"
                                                              : "REAVALIAÇÃO");
}

void TfrmTransfContabil::dbeCdTipoOperKeyPress(TControl&, char32_t& key) {
    KeepDigits(key);
}

// ---- lookups

void TfrmTransfContabil::btnPesqTipoOperBeforePesq(TBtnPesquisa&) {
    Showavi::TBusy busy(Showavi::kBusyRead, this);
    LoadChecked(*qryPesqTipoOper, [&] { return Server().GetTipoOperac(Empresa()); });
}

void TfrmTransfContabil::btnPesqTipoOperAfterPesq(TBtnPesquisa&) {
    // Editing has to start before the code is written: dbeCdTipoOperChange does nothing while the
    // header is not being edited, and the old motive would then stay beside the new type.
    if (!HeaderEditing())
        EditHeaderAndItem();
    // The code first: its change clears the name and identification written next.
    cdsTransferContabil->FieldByName("CDTIPOOPERBEM")
        .SetAsString(Str(*qryPesqTipoOper, "CDTIPOOPERBEM"));
    dbeNmTipoOper->SetText(Str(*qryPesqTipoOper, "NMTIPOOPERBEM"));
    dbeIdTipoOper->SetText(IdentificationTextOf(Str(*qryPesqTipoOper, "IDTIPOOPERBEM")));
    ControlaCampos();
}

void TfrmTransfContabil::btnPesqMotivoOperBeforePesq(TBtnPesquisa&) {
    // The list is narrowed by the type code as it stands in the edit, so the type is chosen before
    // the motive.
    Reopen(*qryPesqMotivoOper,
           {{"P_CDEMPRESA", Empresa()}, {"P_CDTIPOOPERBEM", dbeCdTipoOper->Text()}});
}

void TfrmTransfContabil::btnPesqMotivoOperAfterPesq(TBtnPesquisa&) {
    if (!HeaderEditing())
        EditHeaderAndItem();
    // Code before name here too: the code's change runs HeaderCodeChanged, which blanks the name.
    cdsTransferContabil->FieldByName("CDMOTIVOOPER")
        .SetAsString(Str(*qryPesqMotivoOper, "CDMOTIVOOPER"));
    dbeNmMotivoOper->SetText(Str(*qryPesqMotivoOper, "NMMOTIVOOPER"));
}

void TfrmTransfContabil::btnOperRespBeforePesq(TBtnPesquisa&) {
    Reopen(*qryPesqOperResp, {});
}

void TfrmTransfContabil::btnOperRespAfterPesq(TBtnPesquisa&) {
    if (!HeaderEditing())
        EditHeaderAndItem();
    cdsTransferContabil->FieldByName("CDOPERESPOPERA")
        .SetAsString(Str(*qryPesqOperResp, "CDOPERADOR"));
    dbeNmOperResp->SetText(Str(*qryPesqOperResp, "NMOPERADOR"));
}

// ---- leaving and changing the fields

void TfrmTransfContabil::dbeCdTipoOperExit(TControl&) {
    // Leaving the field blank is allowed here, so the operator can move about freely.
    // ControlaCampos runs even when nothing was being edited.
    if (HeaderEditing())
        Vd_CdTipoOper(kMayBeEmpty);
    ControlaCampos();
}

void TfrmTransfContabil::dbeCdMotivoOperExit(TControl&) {
    if (HeaderEditing())
        Vd_CdMotivoOper(kMayBeEmpty);
}

void TfrmTransfContabil::dbeCdOperRespExit(TControl&) {
    if (HeaderEditing())
        Vd_CdOper(kMayBeEmpty);
}

void TfrmTransfContabil::dbeCdTipoOperChange(TControl&) {
    if (!HeaderEditing())
        return;
    // Motives belong to a type: a new type needs a new motive.
    for (TDBEdit* e : {dbeNmTipoOper, dbeNmMotivoOper, dbeIdTipoOper, dbeCdMotivoOper})
        e->SetText("");
    // Edit alone counts, not Insert: a new header does not pull the item into edit from here.
    if (cdsTransferContabil->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsItCapa);
}

namespace {

/// A changed motive or responsible: its name goes, and an altered operation stores its item too.
void HeaderCodeChanged(TfrmTransfContabil& s, TDBEdit& name) {
    // Text can also change while the header is merely browsed; without this test the name on
    // display would be wiped.
    if (!Editing(*s.cdsTransferContabil))
        return;
    name.SetText("");
    s.pgcDadosOper->SetActivePage(s.tshDadosOperacao);
    if (s.cdsTransferContabil->State() == TDataSetState::Edit) {
        EditIfBrowsing(*s.cdsItCapa);
        // Selected again after the item enters edit, so that the operation page ends up in front
        // whatever that step did to the pages.
        s.pgcDadosOper->SetActivePage(s.tshDadosOperacao);
    }
}

} // namespace

void TfrmTransfContabil::dbeCdMotivoOperChange(TControl&) {
    HeaderCodeChanged(*this, *dbeNmMotivoOper);
}

void TfrmTransfContabil::dbeCdOperRespChange(TControl&) {
    HeaderCodeChanged(*this, *dbeNmOperResp);
}

void TfrmTransfContabil::depDtOperExit(TControl&) {
    depDtOper->CheckValidDate();
}

// A date has no name to clear, so all that is left is to take the item along when a stored
// operation is altered.
void TfrmTransfContabil::depDtOperChange(TControl&) {
    if (cdsTransferContabil->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsItCapa);
}

// ---- checks

void TfrmTransfContabil::Vd_CdTipoOper(bool required) {
    // The same server call as the lookup's, narrowed by the typed code. The busy object lives
    // until the lambda returns and so spans the whole load.
    auto ask = [&](const std::string& code) {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadChecked(*qryVdTipoOper, [&] { return Server().GetTipoOperac(Empresa(), code); });
    };
    // Fills the same two edits as the lookup, so a typed code and a chosen one leave the same
    // texts on screen.
    auto accept = [&](const TDataSet& row) {
        dbeNmTipoOper->SetText(Str(row, "NMTIPOOPERBEM"));
        dbeIdTipoOper->SetText(IdentificationTextOf(Str(row, "IDTIPOOPERBEM")));
    };
    CheckEdit(*dbeCdTipoOper,
              {.Adjust = {6, IntoField(*cdsTransferContabil, "CDTIPOOPERBEM")},
               .Keys = {"TIPOOPER_INF", "TIPOOPER_CAD"},
               .Ask = {ask, qryVdTipoOper},
               .Accept = accept},
              required);
}

void TfrmTransfContabil::Vd_CdMotivoOper(bool required) {
    // Motives belong to a type: a required motive needs its type first.
    if (required && Consiste::EmptyString(dbeCdTipoOper->Text()))
        Refuse(dbeCdTipoOper, "TIPOOPER_INF");
    // The type goes into the query with the company, so a motive code is looked up under the type
    // now in the edit.
    const std::vector<TParamText> params = {{"P_CDEMPRESA", Empresa()},
                                            {"P_CDTIPOOPERBEM", dbeCdTipoOper->Text()}};
    CheckEdit(*dbeCdMotivoOper,
              {.Adjust = {6, IntoField(*cdsTransferContabil, "CDMOTIVOOPER")},
               .Keys = {"MOTIVOOPER_INF", "MOTIVOOPER_CAD"},
               .Ask = Reopening(*qryVdMotivoOper, params, "P_CDMOTIVOOPER"),
               .Accept = CopyToEdit(*dbeNmMotivoOper, "NMMOTIVOOPER")},
              required);
}

// Unlike the type and the motive, the responsible is asked for by code alone, with no company
// parameter, just as the lookup opens its list without any.
void TfrmTransfContabil::Vd_CdOper(bool required) {
    CheckEdit(*dbeCdOperResp,
              {.Adjust = {12, IntoField(*cdsTransferContabil, "CDOPERESPOPERA")},
               .Keys = {"CDCDOPER_INF", "CDCDOPER_CAD"},
               .Ask = Reopening(*qryVdOperResp, "P_CDOPERADOR"),
               .Accept = CopyToEdit(*dbeNmOperResp, "NMOPERADOR")},
              required);
}

void TfrmTransfContabil::Vd_DtOper() {
    // A blank date first: as the zero date it would otherwise fail the start-date rule and the
    // operator would be told the wrong thing.
    if (depDtOper->IsEmptyText())
        Refuse(depDtOper, "DTOPER_INF");
    const TDateTime date = depDtOper->Date();
    // With no asset query open both limits are the zero date, so an ordinary date passes the two
    // rules below.
    auto assetDate = [&](const char* field) {
        return qryPesqNrBem->Active() ? qryPesqNrBem->FieldByName(field).AsDateTime() : TDateTime();
    };
    // The start date itself passes this rule, while the next one also refuses its own limit. With
    // a start of 10 March and a DTULTDEPBEM of 31 March, 5 March is refused here, 10 and 31 March
    // are refused below, and 1 April is the first date accepted.
    if (date < assetDate("DTINIDEPRECBEM"))
        Refuse(depDtOper, "DTOPER_MENOR");
    if (date <= assetDate("DTULTDEPBEM"))
        Refuse(depDtOper, "DTOPER_MAIOR");
}
