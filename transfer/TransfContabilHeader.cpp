// TfrmTransfContabil: the header fields of an operation (type, motive, responsible, date), their
// lookups, their checks on leaving them and the clearing that keeps them consistent.

#include "transfer/TransfContabil.h"

#include "transfer/detail/ScreenCalls.h"

#include "library/Showavi.h"
#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer::detail;

namespace {

constexpr int kBusyRead = 6;

} // namespace

bool TfrmTransfContabil::HeaderEditing() const {
    return Editing(*cdsTransferContabil);
}
bool TfrmTransfContabil::ItemEditing() const {
    return Editing(*cdsItCapa);
}

void TfrmTransfContabil::EditHeaderAndItem() {
    EditIfBrowsing(*cdsTransferContabil);
    EditIfBrowsing(*cdsItCapa);
}

std::string TfrmTransfContabil::IdentificationTextOf(const std::string& typeClass) const {
    return msgPadrao->Msg(zep::IsTransferTypeClass(typeClass) ? "TRANSFERENCIA_CONTABIL"
                                                              : "REAVALIAÇÃO");
}

void TfrmTransfContabil::dbeCdTipoOperKeyPress(TControl&, char32_t& key) {
    KeepDigits(key);
}

// ---- lookups

void TfrmTransfContabil::btnPesqTipoOperBeforePesq(TBtnPesquisa&) {
    Showavi::TBusy busy(kBusyRead, this);
    LoadChecked(*qryPesqTipoOper, [&] { return Server().GetTipoOperac(Empresa()); });
}

void TfrmTransfContabil::btnPesqTipoOperAfterPesq(TBtnPesquisa&) {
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
    qryPesqMotivoOper->Close();
    qryPesqMotivoOper->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryPesqMotivoOper->ParamByName("P_CDTIPOOPERBEM").SetAsString(dbeCdTipoOper->Text());
    qryPesqMotivoOper->Open();
}

void TfrmTransfContabil::btnPesqMotivoOperAfterPesq(TBtnPesquisa&) {
    if (!HeaderEditing())
        EditHeaderAndItem();
    cdsTransferContabil->FieldByName("CDMOTIVOOPER")
        .SetAsString(Str(*qryPesqMotivoOper, "CDMOTIVOOPER"));
    dbeNmMotivoOper->SetText(Str(*qryPesqMotivoOper, "NMMOTIVOOPER"));
}

void TfrmTransfContabil::btnOperRespBeforePesq(TBtnPesquisa&) {
    qryPesqOperResp->Close();
    qryPesqOperResp->Open();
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
    if (HeaderEditing())
        Vd_CdTipoOper(false);
    ControlaCampos();
}

void TfrmTransfContabil::dbeCdMotivoOperExit(TControl&) {
    if (HeaderEditing())
        Vd_CdMotivoOper(false);
}

void TfrmTransfContabil::dbeCdOperRespExit(TControl&) {
    if (HeaderEditing())
        Vd_CdOper(false);
}

void TfrmTransfContabil::dbeCdTipoOperChange(TControl&) {
    if (!HeaderEditing())
        return;
    // Motives belong to a type: a new type needs a new motive.
    for (TDBEdit* e : {dbeNmTipoOper, dbeNmMotivoOper, dbeIdTipoOper, dbeCdMotivoOper})
        e->SetText("");
    if (cdsTransferContabil->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsItCapa);
}

namespace {

/// A changed motive or responsible: its name goes, and an altered operation stores its item too.
void HeaderCodeChanged(TfrmTransfContabil& s, TDBEdit& name) {
    if (!Editing(*s.cdsTransferContabil))
        return;
    name.SetText("");
    s.pgcDadosOper->SetActivePage(s.tshDadosOperacao);
    if (s.cdsTransferContabil->State() == TDataSetState::Edit) {
        EditIfBrowsing(*s.cdsItCapa);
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

void TfrmTransfContabil::depDtOperChange(TControl&) {
    if (cdsTransferContabil->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsItCapa);
}

// ---- checks

void TfrmTransfContabil::Vd_CdTipoOper(bool required) {
    if (Consiste::EmptyString(dbeCdTipoOper->Text())) {
        if (required)
            Refuse(dbeCdTipoOper, "TIPOOPER_INF");
        return;
    }
    cdsTransferContabil->FieldByName("CDTIPOOPERBEM")
        .SetAsString(Consiste::Ajusta(dbeCdTipoOper->Text(), 6));
    {
        Showavi::TBusy busy(kBusyRead, this);
        LoadChecked(*qryVdTipoOper,
                    [&] { return Server().GetTipoOperac(Empresa(), dbeCdTipoOper->Text()); });
    }
    if (qryVdTipoOper->IsEmpty())
        Refuse(dbeCdTipoOper, "TIPOOPER_CAD");
    dbeNmTipoOper->SetText(Str(*qryVdTipoOper, "NMTIPOOPERBEM"));
    dbeIdTipoOper->SetText(IdentificationTextOf(Str(*qryVdTipoOper, "IDTIPOOPERBEM")));
}

void TfrmTransfContabil::Vd_CdMotivoOper(bool required) {
    if (required) {
        if (Consiste::EmptyString(dbeCdTipoOper->Text()))
            Refuse(dbeCdTipoOper, "TIPOOPER_INF");
        if (Consiste::EmptyString(dbeCdMotivoOper->Text()))
            Refuse(dbeCdMotivoOper, "MOTIVOOPER_INF");
    }
    if (Consiste::EmptyString(dbeCdMotivoOper->Text()))
        return;
    cdsTransferContabil->FieldByName("CDMOTIVOOPER")
        .SetAsString(Consiste::Ajusta(dbeCdMotivoOper->Text(), 6));
    qryVdMotivoOper->Close();
    qryVdMotivoOper->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryVdMotivoOper->ParamByName("P_CDTIPOOPERBEM").SetAsString(dbeCdTipoOper->Text());
    qryVdMotivoOper->ParamByName("P_CDMOTIVOOPER").SetAsString(dbeCdMotivoOper->Text());
    qryVdMotivoOper->Open();
    if (qryVdMotivoOper->IsEmpty())
        Refuse(dbeCdMotivoOper, "MOTIVOOPER_CAD");
    dbeNmMotivoOper->SetText(Str(*qryVdMotivoOper, "NMMOTIVOOPER"));
}

void TfrmTransfContabil::Vd_CdOper(bool required) {
    if (Consiste::EmptyString(dbeCdOperResp->Text())) {
        if (required)
            Refuse(dbeCdOperResp, "CDCDOPER_INF");
        return;
    }
    cdsTransferContabil->FieldByName("CDOPERESPOPERA")
        .SetAsString(Consiste::Ajusta(dbeCdOperResp->Text(), 12));
    qryVdOperResp->Close();
    qryVdOperResp->ParamByName("P_CDOPERADOR").SetAsString(dbeCdOperResp->Text());
    qryVdOperResp->Open();
    if (qryVdOperResp->IsEmpty())
        Refuse(dbeCdOperResp, "CDCDOPER_CAD");
    dbeNmOperResp->SetText(Str(*qryVdOperResp, "NMOPERADOR"));
}

void TfrmTransfContabil::Vd_DtOper() {
    // A blank date first: as the zero date it would otherwise fail the start-date rule and the
    // operator would be told the wrong thing.
    if (depDtOper->IsEmptyText())
        Refuse(depDtOper, "DTOPER_INF");
    const TDateTime date = depDtOper->Date();
    auto assetDate = [&](const char* field) {
        return qryPesqNrBem->Active() ? qryPesqNrBem->FieldByName(field).AsDateTime() : TDateTime();
    };
    if (date < assetDate("DTINIDEPRECBEM"))
        Refuse(depDtOper, "DTOPER_MENOR");
    if (date <= assetDate("DTULTDEPBEM"))
        Refuse(depDtOper, "DTOPER_MAIOR");
}
