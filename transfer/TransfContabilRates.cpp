// TfrmTransfContabil: the new rate of an operation (from the server for a transfer, derived here
// for a revaluation) and the revaluation box "Dados para reavaliação".

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "transfer/ScreenCalls.h"

#include "library/Consiste.h"
#include "platform/data/Format.h"
#include "records/CodeDomains.h"

using namespace plat;
using namespace zep::transfer;

namespace {

/// The number an edit shows: its plain text, or the text of a display format with thousands.
double NumberIn(const std::string& text) {
    double value = 0;
    if (TryTextToFloat(text, value))
        return value;
    std::string plain;
    for (char c : text)
        if (c != FormatSettings().ThousandSeparator)
            plain += c;
    return TryTextToFloat(plain, value) ? value : TextToFloat(text);
}

bool IsDigitOrBackspace(char32_t key) {
    char32_t filtered = key;
    KeepDigits(filtered);
    return filtered != 0;
}

} // namespace

void TfrmTransfContabil::HookRates() {
    cbbTpOper->OnClick = [this](TControl& s) { cbbTpOperClick(s); };
    cbbTpOper->OnKeyPress = [this](TControl& s, char32_t& k) { cbbTpOperKeyPress(s, k); };
    cbbTpOper->OnExit = [this](TControl& s) { cbbTpOperExit(s); };
    dbeVdUtil->OnKeyPress = [this](TControl& s, char32_t& k) { dbeVdUtilKeyPress(s, k); };
    dbeVrRes->OnKeyPress = [this](TControl& s, char32_t& k) { dbeVrResKeyPress(s, k); };
}

void TfrmTransfContabil::CalculaTaxa() {
    if (!Editing(*cdsItCapa))
        return;
    TDataSet& item = *cdsItCapa;
    const std::string kind = dbeIdTipoOper->Text();
    if (kind == msgPadrao->Msg("TRANSFERENCIA_CONTABIL")) {
        LoadChecked(*cdsRetornaVal, [&] {
            return Server().Calculo_ZEP(Empresa(), Str(*cdsTransferContabil, "CDBEMATIVO"),
                                        Str(item, "CDGRUPOITCNOVO"), Str(item, "CDTIPDEPITCNOVO"));
        });
        item.FieldByName("VRTAXDEPITCNOVO")
            .SetAsFloat(cdsRetornaVal->FieldByName("P_VIDAUTIL").AsFloat());
        item.FieldByName("QTMESDEPITCNOVO")
            .SetAsFloat(cdsRetornaVal->FieldByName("P_MESES").AsFloat());
        vd_VidaUt();
        return;
    }
    if (kind != msgPadrao->Msg("REAVALIAÇÃO") || Consiste::EmptyString(dbeCdNrBem->Text()))
        return;

    // In the revaluation layout these edits show the asset's old incentive and coefficient.
    if (Consiste::EmptyString(dbeNovoIncentivo->Text()))
        dbeNovoIncentivo->SetText("0");
    if (Consiste::EmptyString(dbeNovoCoefic->Text()))
        dbeNovoCoefic->SetText("1");
    if (Consiste::EmptyString(dbeVdUtil->Text()))
        dbeVdUtil->SetText("0");

    double months = NumberIn(dbeVdUtil->Text());
    item.FieldByName("QTMESDEPITCNOVO").SetAsFloat(months);
    if (months == 0) {
        // No remaining life given: the remainder is written off over the asset's whole period
        // of the chosen books; the stored new months stay 0.
        LoadChecked(*cdsFaltDep,
                    [&] { return Server().GetBemAtiv(Empresa(), Cli_zep00700::stbemativo); });
        const std::string closing = Str(*cdsTransferContabil, "IDTIPOFECHAOPER");
        if (closing == zep::kFechaContabil)
            months = cdsFaltDep->FieldByName("QTMESDEPBEM").AsFloat();
        else if (closing == zep::kFechaFiscal)
            months = cdsFaltDep->FieldByName("QTMESDEPBEMFISC").AsFloat();
    }
    // A rate over no months at all has no meaning: refuse before anything is stored.
    if (months == 0)
        RefuseOnDataPage(dbeVdUtil, "ZERO_INF");

    double rate = 100 / months * 12;
    rate += NumberIn(dbeNovoIncentivo->Text()) / 100 * rate;
    rate *= NumberIn(dbeNovoCoefic->Text());
    item.FieldByName("VRTAXDEPITCNOVO").SetAsFloat(rate);
}

void TfrmTransfContabil::Vd_Campos_Reavaliacao() {
    if (dbeIdTipoOper->Text() != msgPadrao->Msg("REAVALIAÇÃO"))
        return;
    if (Consiste::EmptyString(Str(*cdsTransferContabil, "IDTIPOFECHAOPER")))
        RefuseOnDataPage(cbbTpOper, "Tipo_Infor");
    // The asset's full check just copied its whole period and accounting rate into the old
    // figures; a revaluation's are those of its closing kind, which the rules below compare
    // with and the stored item carries.
    preenche_campos();
    const bool lifeGiven = !Consiste::EmptyString(dbeVdUtil->Text());
    const bool valueGiven = !Consiste::EmptyString(dbeVrRes->Text());
    if (!lifeGiven && !valueGiven)
        RefuseOnDataPage(dbeVdUtil, "VD_Reavaliação");
    if (lifeGiven &&
        NumberIn(dbeVdUtil->Text()) > cdsItCapa->FieldByName("QTMESDEPITCANTE").AsFloat())
        RefuseOnDataPage(dbeVdUtil, "VDNOVO>VDORI");
    if (valueGiven &&
        NumberIn(dbeVrRes->Text()) > cdsItCapa->FieldByName("VRFALTADEPANTE").AsFloat())
        RefuseOnDataPage(dbeVrRes, "VDNOVO>VDORI2");
}

void TfrmTransfContabil::cbbTpOperClick(TControl&) {
    if (Editing(*cdsItCapa))
        return;
    cdsTransferContabil->Edit();
    cdsItCapa->Edit();
}

void TfrmTransfContabil::cbbTpOperKeyPress(TControl& sender, char32_t& key) {
    const char32_t typed = key;
    key = 0; // the choice is made here, never by the combo's own typing
    std::string_view code;
    if (typed == U'C' || typed == U'c')
        code = zep::kFechaContabil;
    else if (typed == U'F' || typed == U'f')
        code = zep::kFechaFiscal;
    else
        return;
    // Editing first: the field cannot take the code while the record only browses.
    cbbTpOperClick(sender);
    cdsTransferContabil->FieldByName("IDTIPOFECHAOPER").SetAsString(code);
}

void TfrmTransfContabil::cbbTpOperExit(TControl&) {
    LoadChecked(*cdsDeprBemAtivo,
                [&] { return Server().GetDeprBem(Cli_zep00700::stbemativo, Empresa()); });
    preenche_campos();
}

void TfrmTransfContabil::dbeVdUtilKeyPress(TControl& sender, char32_t& key) {
    if (!IsDigitOrBackspace(key)) {
        key = 0;
        return;
    }
    cbbTpOperClick(sender);
}

void TfrmTransfContabil::dbeVrResKeyPress(TControl& sender, char32_t& key) {
    const bool separator = key == U',' || key == U'.';
    if (!IsDigitOrBackspace(key) && !separator) {
        key = 0;
        return;
    }
    if (separator && dbeVrRes->Text().find_first_of(",.") != std::string::npos) {
        key = 0;
        return;
    }
    cbbTpOperClick(sender);
}
