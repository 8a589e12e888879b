// TfrmTransfContabil: the transfer item, with the new group and depreciation type, the useful
// life shown in years and months, and the item record's number and stamps.

#include "transfer/TransfContabil.h"

#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"

#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "records/CodeDomains.h"
#include "records/OperationRecords.h"

#include <cmath>

using namespace plat;
using namespace zep::transfer;

void TfrmTransfContabil::HookItem() {
    btnNovoGrupoBem->OnBeforePesq = [this](TBtnPesquisa& s) { btnNovoGrupoBemBeforePesq(s); };
    btnNovoGrupoBem->OnAfterPesq = [this](TBtnPesquisa& s) { btnNovoGrupoBemAfterPesq(s); };
    btnNovoTipoDep->OnBeforePesq = [this](TBtnPesquisa& s) { btnNovoTipoDepBeforePesq(s); };
    btnNovoTipoDep->OnAfterPesq = [this](TBtnPesquisa& s) { btnNovoTipoDepAfterPesq(s); };
    dbeCdNovoGrupo->OnChange = [this](TControl& s) { dbeCdNovoGrupoChange(s); };
    dbeCdTipoDepNovo->OnChange = [this](TControl& s) { dbeCdTipoDepNovoChange(s); };
    dbeCdNovoGrupo->OnExit = [this](TControl& s) { dbeCdNovoGrupoExit(s); };
    dbeCdTipoDepNovo->OnExit = [this](TControl& s) { dbeCdTipoDepNovoExit(s); };
    cdsItCapa->AfterInsert = [this](TDataSet& ds) { cdsItCapaAfterInsert(ds); };
    cdsItCapa->BeforePost = [this](TDataSet& ds) { cdsItCapaBeforePost(ds); };
    cdsItCapa->AfterScroll = [this](TDataSet& ds) { cdsItCapaAfterScroll(ds); };
}

// ---- lookups

void TfrmTransfContabil::btnNovoGrupoBemBeforePesq(TBtnPesquisa&) {
    Reopen(*qryPesqGrupoBem, {{"P_CDEMPRESA", Empresa()}});
}

void TfrmTransfContabil::btnNovoGrupoBemAfterPesq(TBtnPesquisa&) {
    if (!ItemEditing())
        EditHeaderAndItem();
    // The code first: its change clears the name written next.
    cdsItCapa->FieldByName("CDGRUPOITCNOVO").SetAsString(Str(*qryPesqGrupoBem, "CDGRUPOBEM"));
    cdsItCapa->FieldByName("NMGRUPONOVO").SetAsString(Str(*qryPesqGrupoBem, "NMGRUPOBEM"));
}

void TfrmTransfContabil::btnNovoTipoDepBeforePesq(TBtnPesquisa&) {
    Reopen(*qryPesqTipoDeprec, {{"P_CDEMPRESA", Empresa()}});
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
    Vd_CdGrupoBem(kMayBeEmpty);
    vd_VidaUt();
}

void TfrmTransfContabil::dbeCdTipoDepNovoExit(TControl&) {
    // The rate needs both codes.
    if (!ItemEditing() || Consiste::EmptyString(dbeCdTipoDepNovo->Text()) ||
        Consiste::EmptyString(dbeCdNovoGrupo->Text()))
        return;
    Vd_TipoDeprec(kMayBeEmpty);
    CalculaTaxa();
}

// ---- the item record

void TfrmTransfContabil::cdsItCapaAfterInsert(TDataSet& ds) {
    // The reply is taken as it comes: a failure goes to the command that inserted the item.
    // The server writes its sequence to draw the number.
    Showavi::TBusy busy(Showavi::kBusyWrite, this);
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
    auto accept = [&](const TDataSet& group) {
        // The new life must exceed the months the asset has already been depreciated on the
        // books the operation closes on.
        auto counter = [&](const char* field) {
            return cdsDeprBemAtivo->Active() ? cdsDeprBemAtivo->FieldByName(field).AsFloat() : 0.0;
        };
        const std::string closing = Str(*cdsTransferContabil, "IDTIPOFECHAOPER");
        if ((closing == zep::kFechaContabil &&
             counter("QTMESJADEPBEM") >= group.FieldByName("QTMESDEPREGRBEM").AsFloat()) ||
            (closing == zep::kFechaFiscal &&
             counter("QTMESFALTDBEMFIS") >= group.FieldByName("QTMESDEPREFISC").AsFloat()))
            Refuse(dbeCdNovoGrupo, "DEPR_>_VDUT");
        cdsItCapa->FieldByName("NMGRUPONOVO").SetAsString(Str(group, "NMGRUPOBEM"));
    };
    CheckEdit(*dbeCdNovoGrupo,
              {.Adjust = {6, IntoField(*cdsItCapa, "CDGRUPOITCNOVO")},
               .Keys = {"GRUPOBEM_INF", "GRUPOBEM_CAD"},
               .Ask = Reopening(*qryVdGrupoBem, {{"P_CDEMPRESA", Empresa()}}, "P_CDGRUPOBEM"),
               .Accept = accept,
               .Refuse = RefuseOnDataPageAt(dbeCdNovoGrupo)},
              required);
}

void TfrmTransfContabil::Vd_TipoDeprec(bool required) {
    // Incentive and coefficient come only with a choice from the lookup.
    CheckEdit(*dbeCdTipoDepNovo,
              {.Adjust = {6, IntoField(*cdsItCapa, "CDTIPDEPITCNOVO")},
               .Keys = {"TIPODEPREC_INF", "TIPODEPREC_CAD"},
               .Ask = Reopening(*qryVdTipoDeprec, {{"P_CDEMPRESA", Empresa()}}, "P_CDTIPODEPREC"),
               .Accept = CopyToField(*cdsItCapa, "NMDEPRECNOVO", "NMTIPODEPREC"),
               .Refuse = RefuseOnDataPageAt(dbeCdTipoDepNovo)},
              required);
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
