// TfrmTransfContabil: the transfer item, with the new group and depreciation type, the useful
// life shown in years and months, and the item record's number and stamps.

#include "transfer/TransfContabil.h"

#include "transfer/detail/ScreenCalls.h"

#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "records/CodeDomains.h"

#include <cmath>

using namespace plat;
using namespace zep::transfer::detail;

namespace {

/// Busy indication kind while the server draws a number (it writes its sequence).
constexpr int kBusyWrite = 1;

} // namespace

// ---- lookups

void TfrmTransfContabil::btnNovoGrupoBemBeforePesq(TBtnPesquisa&) {
    qryPesqGrupoBem->Close();
    qryPesqGrupoBem->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryPesqGrupoBem->Open();
}

void TfrmTransfContabil::btnNovoGrupoBemAfterPesq(TBtnPesquisa&) {
    if (!ItemEditing())
        EditHeaderAndItem();
    // The code first: its change clears the name written next.
    cdsItCapa->FieldByName("CDGRUPOITCNOVO").SetAsString(Str(*qryPesqGrupoBem, "CDGRUPOBEM"));
    cdsItCapa->FieldByName("NMGRUPONOVO").SetAsString(Str(*qryPesqGrupoBem, "NMGRUPOBEM"));
}

void TfrmTransfContabil::btnNovoTipoDepBeforePesq(TBtnPesquisa&) {
    qryPesqTipoDeprec->Close();
    qryPesqTipoDeprec->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryPesqTipoDeprec->Open();
}

void TfrmTransfContabil::btnNovoTipoDepAfterPesq(TBtnPesquisa&) {
    if (!ItemEditing())
        EditHeaderAndItem();
    TDataSet& type = *qryPesqTipoDeprec;
    cdsItCapa->FieldByName("CDTIPDEPITCNOVO").SetAsString(Str(type, "CDTIPODEPREC"));
    cdsItCapa->FieldByName("NMDEPRECNOVO").SetAsString(Str(type, "NMTIPODEPREC"));
    cdsItCapa->FieldByName("INCENTNOVO").SetValue(type.FieldByName("VRTXINCFISTPDEP").Value());
    cdsItCapa->FieldByName("COEFNOVO").SetValue(type.FieldByName("NRCOETIPODEP").Value());
}

// ---- changing and leaving the codes

void TfrmTransfContabil::dbeCdNovoGrupoChange(TControl&) {
    // In the revaluation layout the edit shows the old group: when that reaches the item, the
    // revaluation's remaining life and rate must stay.
    if (!ItemEditing() || dbeCdNovoGrupo->DataField() != "CDGRUPOITCNOVO")
        return;
    // Life and rate belong to the old group until they are calculated again.
    for (const char* field : {"NMGRUPONOVO", "QTMESDEPITCNOVO", "VRTAXDEPITCNOVO"})
        cdsItCapa->FieldByName(field).Clear();
    lblNovoAno->SetCaption("");
    if (cdsItCapa->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsTransferContabil);
}

void TfrmTransfContabil::dbeCdTipoDepNovoChange(TControl&) {
    // In the revaluation layout the edit shows the old type: that reaching the item is no new
    // type, and the incentive and coefficient shown must stay.
    if (!ItemEditing() || dbeCdTipoDepNovo->DataField() != "CDTIPDEPITCNOVO")
        return;
    for (const char* field : {"NMDEPRECNOVO", "INCENTNOVO", "COEFNOVO"})
        cdsItCapa->FieldByName(field).Clear();
    if (cdsItCapa->State() == TDataSetState::Edit)
        EditIfBrowsing(*cdsTransferContabil);
}

void TfrmTransfContabil::dbeCdNovoGrupoExit(TControl&) {
    if (!ItemEditing())
        return;
    Vd_CdGrupoBem(false);
    vd_VidaUt();
}

void TfrmTransfContabil::dbeCdTipoDepNovoExit(TControl&) {
    // The rate needs both codes.
    if (!ItemEditing() || Consiste::EmptyString(dbeCdTipoDepNovo->Text()) ||
        Consiste::EmptyString(dbeCdNovoGrupo->Text()))
        return;
    Vd_TipoDeprec(false);
    CalculaTaxa();
}

// ---- the item record

void TfrmTransfContabil::cdsItCapaAfterInsert(TDataSet& ds) {
    // The reply is taken as it comes: a failure goes to the command that inserted the item.
    Showavi::TBusy busy(kBusyWrite, this);
    const TRemoteValue number = Server().PrxItCapaOperaBem(Empresa(), dbeNrOper->Text());
    ds.FieldByName("NRSEQITCAPAOPE").SetAsString(ValueToText(number.ToValue()));
}

void TfrmTransfContabil::cdsItCapaBeforePost(TDataSet& ds) {
    ds.FieldByName("CDEMPRESA").SetAsString(Empresa());
    ds.FieldByName("IDSIMULOPERABEM").SetAsString(zep::kSimulacao);
    ds.FieldByName("NRSEQCAPAOPEBEM").SetAsString(dbeNrOper->Text());
    const TValue quantity =
        qryPesqNrBem->Active() ? qryPesqNrBem->FieldByName("QTATUABEMATIVO").Value() : TValue();
    ds.FieldByName("QTITCAPAOPEANTE").SetValue(quantity);
    ds.FieldByName("QTITCAPAOPENOVO").SetValue(quantity);
    ds.FieldByName("VRITCAPAOPERA").SetAsFloat(0);
    ds.FieldByName("CDOPEATUITCAPA").SetAsString(Oribal::Operador());
    ds.FieldByName("OPERATU").SetAsString(Oribal::NomeOperador());
    // A transfer's type is checked and its rate recalculated before every store.
    dbeCdTipoDepNovoExit(*dbeCdTipoDepNovo);
    if (ds.State() == TDataSetState::Insert) {
        ds.FieldByName("CDOPEINCITCAPA").SetAsString(Oribal::Operador());
        ds.FieldByName("OPERINCL").SetAsString(Oribal::NomeOperador());
    }
}

void TfrmTransfContabil::cdsItCapaAfterScroll(TDataSet& ds) {
    if (ds.State() == TDataSetState::Insert)
        lblNovoAno->SetCaption("");
    else
        vd_VidaUt();
}

// ---- checks

void TfrmTransfContabil::Vd_CdGrupoBem(bool required) {
    if (Consiste::EmptyString(dbeCdNovoGrupo->Text())) {
        if (required) {
            pgcDadosOper->SetActivePage(tshDadosOperacao);
            Refuse(dbeCdNovoGrupo, "GRUPOBEM_INF");
        }
        return;
    }
    cdsItCapa->FieldByName("CDGRUPOITCNOVO")
        .SetAsString(Consiste::Ajusta(dbeCdNovoGrupo->Text(), 6));
    qryVdGrupoBem->Close();
    qryVdGrupoBem->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryVdGrupoBem->ParamByName("P_CDGRUPOBEM").SetAsString(dbeCdNovoGrupo->Text());
    qryVdGrupoBem->Open();
    if (qryVdGrupoBem->IsEmpty()) {
        pgcDadosOper->SetActivePage(tshDadosOperacao);
        Refuse(dbeCdNovoGrupo, "GRUPOBEM_CAD");
    }
    // The new life must exceed the months the asset has already been depreciated on the books
    // the operation closes on.
    auto counter = [&](const char* field) {
        return cdsDeprBemAtivo->Active() ? cdsDeprBemAtivo->FieldByName(field).AsFloat() : 0.0;
    };
    const std::string closing = Str(*cdsTransferContabil, "IDTIPOFECHAOPER");
    if ((closing == zep::kFechaContabil &&
         counter("QTMESJADEPBEM") >= qryVdGrupoBem->FieldByName("QTMESDEPREGRBEM").AsFloat()) ||
        (closing == zep::kFechaFiscal &&
         counter("QTMESFALTDBEMFIS") >= qryVdGrupoBem->FieldByName("QTMESDEPREFISC").AsFloat()))
        Refuse(dbeCdNovoGrupo, "DEPR_>_VDUT");
    cdsItCapa->FieldByName("NMGRUPONOVO").SetAsString(Str(*qryVdGrupoBem, "NMGRUPOBEM"));
}

void TfrmTransfContabil::Vd_TipoDeprec(bool required) {
    if (Consiste::EmptyString(dbeCdTipoDepNovo->Text())) {
        if (required) {
            pgcDadosOper->SetActivePage(tshDadosOperacao);
            Refuse(dbeCdTipoDepNovo, "TIPODEPREC_INF");
        }
        return;
    }
    cdsItCapa->FieldByName("CDTIPDEPITCNOVO")
        .SetAsString(Consiste::Ajusta(dbeCdTipoDepNovo->Text(), 6));
    qryVdTipoDeprec->Close();
    qryVdTipoDeprec->ParamByName("P_CDEMPRESA").SetAsString(Empresa());
    qryVdTipoDeprec->ParamByName("P_CDTIPODEPREC").SetAsString(dbeCdTipoDepNovo->Text());
    qryVdTipoDeprec->Open();
    if (qryVdTipoDeprec->IsEmpty()) {
        pgcDadosOper->SetActivePage(tshDadosOperacao);
        Refuse(dbeCdTipoDepNovo, "TIPODEPREC_CAD");
    }
    // Incentive and coefficient come only with a choice from the lookup.
    cdsItCapa->FieldByName("NMDEPRECNOVO").SetAsString(Str(*qryVdTipoDeprec, "NMTIPODEPREC"));
}

void TfrmTransfContabil::vd_VidaUt(bool) {
    const double months = cdsItCapa->FieldByName("QTMESDEPITCNOVO").AsFloat(); // empty: 0
    const double years = months / 12;
    const long whole = static_cast<long>(std::trunc(years));
    // Nearest month, a half going to the even neighbour (the default rounding mode).
    const long rest = static_cast<long>(std::nearbyint((years - static_cast<double>(whole)) * 12));
    auto part = [&](long n, const char* one, const char* many) -> std::string {
        if (n == 0)
            return "";
        return n == 1 ? "1 " + msgPadrao->Msg(one) : std::to_string(n) + " " + msgPadrao->Msg(many);
    };
    if (Str(*cdsTransferContabil, "IDIDENTCAPAOPER") != zep::kIdentTransferencia) {
        lblNovoAno->SetCaption("");
        return;
    }
    const std::string separator = whole > 0 && rest > 0 ? ", " : " ";
    lblNovoAno->SetCaption("(" + part(whole, "ANO", "ANOS") + separator +
                           part(rest, "MES", "MESES") + ")");
}
