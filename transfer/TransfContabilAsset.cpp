// TfrmTransfContabil: the asset of an operation. The operator names it by its patrimony code;
// once accepted, its figures fill the item's old parameters and the observation values.

#include "transfer/TransfContabil.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"

#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer;

// Binds the asset edit's search button, change and exit events to this form. Typing or picking a
// code first wipes the old figures (dbeCdNrBemChange); leaving the edit checks the code
// (Vd_NrBem), and an accepted asset is spread over the item by TakeAsset. Figures therefore belong
// to the code shown only after the exit handler has run.
void TfrmTransfContabil::HookAsset() {
    btnPesqNrBem->OnBeforePesq = [this](TBtnPesquisa& s) { btnPesqNrBemBeforePesq(s); };
    btnPesqNrBem->OnAfterPesq = [this](TBtnPesquisa& s) { btnPesqNrBemAfterPesq(s); };
    dbeCdNrBem->OnChange = [this](TControl& s) { dbeCdNrBemChange(s); };
    dbeCdNrBem->OnExit = [this](TControl& s) { dbeCdNrBemExit(s); };
}

// Fills qryPesqNrBem before the search opens. "T" goes where Vd_NrBem passes a typed code, and
// both load the same dataset, so a later check replaces the rows of this list.
void TfrmTransfContabil::btnPesqNrBemBeforePesq(TBtnPesquisa&) {
    LoadChecked(*qryPesqNrBem, [&] { return Server().PesqBemAtivo(Empresa(), "T"); });
}

// Takes the row picked in the search. Header and item are put into editing first, since the change
// and exit handlers do nothing while the item is not being edited.
void TfrmTransfContabil::btnPesqNrBemAfterPesq(TBtnPesquisa&) {
    if (!ItemEditing())
        EditHeaderAndItem();
    // Code and name now; the figures follow when the operator leaves the asset edit.
    dbeCdNrBem->SetText(Str(*qryPesqNrBem, "CDPATRIBEMATIVO"));
    // Written after the code, because the change handler blanks the name.
    dbeNmNrBem->SetText(Str(*qryPesqNrBem, "NMBEMATIVO"));
    Cli_zep00700::stbemativo = Str(*qryPesqNrBem, "CDBEMATIVO");
    // The item gets the code adjusted to 10, the size declared for CDBEMATIVO in qryPesqNrBem;
    // stbemativo keeps it as received and is what later server calls send.
    cdsItCapa->FieldByName("CDBEMATIVO")
        .SetAsString(Consiste::Ajusta(Cli_zep00700::stbemativo, 10));
}

// Runs on a change of the code and does nothing unless the item is being edited, so merely showing
// another item does not wipe its figures.
void TfrmTransfContabil::dbeCdNrBemChange(TControl&) {
    if (!ItemEditing())
        return;
    // Nothing of the previous asset may survive a new code. The last depreciation's value is
    // cleared with the rest, though it has no dependants.
    for (const char* field :
         {"VRAQUIBEMATIVO",  "DTFINDEPBEM",     "VRINIDEPBEM",     "VRJADEPBEMATIVO",
          "VRULTDEPBEM",     "VRFALTADEPBEM",   "DTINIDEPRECBEM",  "DTULTDEPBEM",
          "CDGRUPOITCANTE",  "NMGRUPOANTE",     "QTMESDEPITCANTE", "VRTAXDEPITCANTE",
          "CDTIPDEPITCANTE", "NMDEPRECANTE",    "CDGRUPOITCNOVO",  "NMGRUPONOVO",
          "CDTIPDEPITCNOVO", "QTMESDEPITCNOVO", "NMDEPRECNOVO",    "VRTAXDEPITCNOVO",
          "INCENTANTE",      "COEFANTE"})
        cdsItCapa->FieldByName(field).Clear();
    dbeNmNrBem->SetText("");
    edtBemDepreciado->SetText("");
    // Applies to an item under edit, not to one being inserted: the operation page comes forward
    // and the header joins the edit if it was only being browsed.
    if (cdsItCapa->State() == TDataSetState::Edit) {
        pgcDadosOper->SetActivePage(tshDadosOperacao);
        EditIfBrowsing(*cdsTransferContabil);
    }
}

void TfrmTransfContabil::dbeCdNrBemExit(TControl&) {
    if (!ItemEditing())
        return;
    // Must precede the load below: acceptance sets stbemativo, the key GetDeprBem is asked with.
    Vd_NrBem(kMayBeEmpty);
    // A blank edit accepted nothing, so there are no counters to fetch.
    if (Consiste::EmptyString(dbeCdNrBem->Text()))
        return;
    LoadChecked(*cdsDeprBemAtivo,
                [&] { return Server().GetDeprBem(Cli_zep00700::stbemativo, Empresa()); });
}

// Checks the typed code: ask loads the matching rows into qryPesqNrBem and Accept hands the
// accepted row to TakeAsset. The required flag decides whether a blank edit may pass; leaving the
// edit allows it.
void TfrmTransfContabil::Vd_NrBem(bool required) {
    // The patrimony code is sent as typed.
    auto ask = [&](const std::string& code) {
        LoadChecked(*qryPesqNrBem, [&] { return Server().PesqBemAtivo(Empresa(), code); });
    };
    CheckEdit(*dbeCdNrBem,
              {.Keys = {"NRBEM_INF", "NRBEM_CAD"},
               .Ask = {ask, qryPesqNrBem},
               .Accept = [&](const TDataSet& asset) { TakeAsset(asset); }},
              required);
}

// Copies an accepted asset into the item. The name, internal code and figures all come from the
// same row, so they cannot mix two assets.
void TfrmTransfContabil::TakeAsset(const TDataSet& asset) {
    dbeNmNrBem->SetText(Str(asset, "NMBEMATIVO"));
    Cli_zep00700::stbemativo = Str(asset, "CDBEMATIVO");
    cdsItCapa->FieldByName("CDBEMATIVO")
        .SetAsString(Consiste::Ajusta(Cli_zep00700::stbemativo, 10));
    // Texts go through the item's edits and reach the item with its next update; the two
    // numbers are assigned.
    const struct {
        const char* From;
        TDBEdit* Into;
    } texts[] = {{"VRAQUIBEMATIVO", dbeVrAquisicao},      {"VRJADEPBEMATIVO", dbeVrDepreciado},
                 {"VRULTDEPBEM", dbeVrUltDepreciacao},    {"VRFALTADEPBEM", dbeVrADepreciar},
                 {"DTINIDEPRECBEM", dbeDtIniDepreciacao}, {"DTULTDEPBEM", dbeDtUltDepreciacao},
                 {"DTFINDEPBEM", dbeDtFinDepreciacao},    {"CDGRUPOBEM", dbeCdGrupoAnte},
                 {"NMGRUPOBEM", dbeNmGrupoAnte}};
    for (const auto& t : texts)
        t.Into->SetText(Str(asset, t.From));
    // Months and yearly rate of the asset as the search returns them; preenche_campos later
    // overwrites both fields with the accounting or fiscal figures.
    cdsItCapa->FieldByName("QTMESDEPITCANTE").SetValue(asset.FieldByName("QTMESDEPBEM").Value());
    cdsItCapa->FieldByName("VRTAXDEPITCANTE").SetValue(asset.FieldByName("VRTAXANODEPBEM").Value());
    const struct {
        const char* From;
        TDBEdit* Into;
    } typeTexts[] = {{"CDTIPODEPREC", dbeCdTipoDepAnte},
                     {"NMTIPODEPREC", dbeNmTipoDepAnte},
                     {"VRTXINCFISTPDEP", dbeAtualIncentivo},
                     {"NRCOETIPODEP", dbeAtualCoefic}};
    for (const auto& t : typeTexts)
        t.Into->SetText(Str(asset, t.From));

    ShowDepreciatedState(asset.FieldByName("VRFALTADEPBEM").AsFloat(), TNegativeRemainder::Empties);
}

// Shows the depreciation state from the value still to depreciate. 150 gives the partial text in
// blue, 0 the total text in red, and -1 empties the edit under Empties but otherwise leaves text
// and colour as they were. The comparison with zero is exact, so a remainder of 0.001 still counts
// as partial.
void TfrmTransfContabil::ShowDepreciatedState(double remaining, TNegativeRemainder negative) {
    if (remaining > 0) {
        edtBemDepreciado->SetText(msgPadrao->Msg("PARC_DEPRECIADO"));
        edtBemDepreciado->SetFontColor(clBlue);
    } else if (remaining == 0) {
        edtBemDepreciado->SetText(msgPadrao->Msg("TOT_DEPRECIADO"));
        edtBemDepreciado->SetFontColor(clRed);
    } else if (negative == TNegativeRemainder::Empties) {
        edtBemDepreciado->SetText("");
    }
}

// Replaces the item's remaining value, rate and months with those of the basis the operation
// closes on. It relies on stbemativo, so an asset must have been accepted or picked before.
void TfrmTransfContabil::preenche_campos() {
    if (!ItemEditing())
        return;
    LoadChecked(*cdsFaltDep,
                [&] { return Server().GetBemAtiv(Empresa(), Cli_zep00700::stbemativo); });
    // One choice for the whole table, so accounting and fiscal figures are never mixed. An
    // accounting operation fills VRFALTADEPANTE from VRFALTADEPBEM, any other from
    // VRFALTDEPBEMFIS.
    const bool accounting = Str(*cdsTransferContabil, "IDTIPOFECHAOPER") == zep::kFechaContabil;
    const struct {
        const char* Into;
        const char* Accounting;
        const char* Fiscal;
    } columns[] = {{"VRFALTADEPANTE", "VRFALTADEPBEM", "VRFALTDEPBEMFIS"},
                   {"VRTAXDEPITCANTE", "VRTAXANODEPBEM", "VRTXANODEPBEMFI"},
                   {"QTMESDEPITCANTE", "QTMESFALTADBEM", "QTMESFALTDBEMFIS"}};
    for (const auto& c : columns)
        cdsItCapa->FieldByName(c.Into).SetValue(
            cdsFaltDep->FieldByName(accounting ? c.Accounting : c.Fiscal).Value());
}
