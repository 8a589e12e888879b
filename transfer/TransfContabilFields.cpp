// TfrmTransfContabil: the field control by operation kind. One set of controls on "Dados da
// Operação" serves both kinds: rebinding lets the same edits show the new values for a transfer
// and the old ones for a revaluation.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "records/CodeDomains.h"

#include <optional>
#include <variant>

using namespace plat;

namespace {

enum TLayout { kTransfer, kRevaluation, kNeutral };

/// What one layout does to a control; an empty optional leaves that property alone. An empty
/// field name unbinds.
struct TSetting {
    std::optional<bool> Enabled;
    std::optional<TColor> Color;
    std::optional<const char*> Field;
};

using TTarget = std::variant<TDBEdit*, TDBComboBox*, TControl*>;

struct TRow {
    TTarget Control;
    TSetting Layouts[3]; ///< transfer, revaluation, neutral
};

const TSetting kEntryOn{true, clInfoBk, {}};
const TSetting kEntryOff{false, clBtnFace, {}};

TSetting With(TSetting s, const char* field) {
    s.Field = field;
    return s;
}
TSetting Bound(const char* field) {
    return {{}, {}, field};
}
TSetting Switched(bool on) {
    return {on, {}, {}};
}

void Apply(const TTarget& target, const TSetting& s, TDataSource* source) {
    TControl* control = std::visit([](auto* c) -> TControl* { return c; }, target);
    if (s.Enabled)
        control->SetEnabled(*s.Enabled);
    if (s.Color)
        control->SetColor(*s.Color);
    if (!s.Field)
        return;
    if (auto* const* edit = std::get_if<TDBEdit*>(&target))
        (*edit)->Bind(source, *s.Field);
    else if (auto* const* combo = std::get_if<TDBComboBox*>(&target))
        (*combo)->Bind(source, *s.Field);
}

} // namespace

void TfrmTransfContabil::HookFields() {
    grbReavalia->OnClick = [this](TControl& s) { grbReavaliaClick(s); };
}

void TfrmTransfContabil::grbReavaliaClick(TControl&) {
    ControlaCampos();
}

void TfrmTransfContabil::ControlaCampos() {
    TLayout layout = kNeutral;
    if (dtsPadrao->State() == TDataSetState::Insert) {
        // While inserting, the type just chosen decides, and it is the kind that will be stored.
        const std::string kind = dbeIdTipoOper->Text();
        if (kind == msgPadrao->Msg("TRANSFERENCIA_CONTABIL")) {
            layout = kTransfer;
            Cli_zep00700::StSetTipo = zep::kTipoOperTransferencia;
        } else if (kind == msgPadrao->Msg("REAVALIAÇÃO")) {
            layout = kRevaluation;
            Cli_zep00700::StSetTipo = zep::kTipoOperReavaliacao;
        }
    } else {
        // Once its header is posted, a new operation is still on screen until the server took
        // it: its item posts next, or waits in its change log to be sent again. Its own kind keeps
        // its layout, so the list's kind cannot rebind its edits to another operation's fields
        // meanwhile.
        bool newOnScreen = cdsItCapa->State() == TDataSetState::Insert;
        for (const TChange& c : cdsTransferContabil->Changes())
            newOnScreen = newOnScreen || c.Operation == TChange::Op::Insert;
        const std::string& kind = newOnScreen ? Cli_zep00700::StSetTipo : Cli_zep00700::StTipoOper;
        if (kind == zep::kTipoOperTransferencia)
            layout = kTransfer;
        else if (kind == zep::kTipoOperReavaliacao)
            layout = kRevaluation;
    }

    const TSetting none = Bound("");
    const TRow rows[] = {
        {dbeCdNovoGrupo,
         {With(kEntryOn, "CDGRUPOITCNOVO"), With(kEntryOff, "CDGRUPOITCANTE"),
          With(kEntryOff, "")}},
        {dbeNmNovoGruboBem, {Bound("NMGRUPONOVO"), Bound("NMGRUPOANTE"), none}},
        {btnNovoGrupoBem, {Switched(true), Switched(false), Switched(false)}},
        {dbeCdTipoDepNovo,
         {With(kEntryOn, "CDTIPDEPITCNOVO"), With(kEntryOff, "CDTIPDEPITCANTE"),
          With(kEntryOff, "")}},
        {dbeNmTipoDepNovo, {Bound("NMDEPRECNOVO"), Bound("NMDEPRECANTE"), none}},
        {dbeNovoIncentivo, {Bound("INCENTNOVO"), Bound("INCENTANTE"), none}},
        {dbeNovoCoefic, {Bound("COEFNOVO"), Bound("COEFANTE"), none}},
        {btnNovoTipoDep, {Switched(true), Switched(false), Switched(false)}},
        {dbeNovoMeses, {Bound("QTMESDEPITCNOVO"), none, none}},
        {dbeNovoTaxaAnual, {Bound("VRTAXDEPITCNOVO"), none, none}},
        {dbeAtualMeses, {Bound("QTMESDEPITCANTE"), none, none}},
        {dbeAtualTaxaAnual, {Bound("VRTAXDEPITCANTE"), none, none}},
        {cbbTpOper, {With(kEntryOff, ""), With(kEntryOn, "IDTIPOFECHAOPER"), With(kEntryOff, "")}},
        {dbeVdUtil,
         {With(kEntryOff, ""), {true, clWindow, "QTMESDEPITCNOVO"}, With(kEntryOff, "")}},
        {dbeVrRes, {kEntryOff, {true, clWindow, {}}, kEntryOff}},
        {dbeTaxaAnual, {none, Bound("VRTAXDEPITCNOVO"), none}},
        {dbeVdUtilAnt, {none, Bound("QTMESDEPITCANTE"), none}},
        {dbeTaxaAnualAnt, {none, Bound("VRTAXDEPITCANTE"), none}},
        {dbeVrResAnt, {none, Bound("VRFALTADEPANTE"), none}},
    };
    for (const TRow& row : rows) {
        // The closing kind belongs to the header; every other field to the item.
        TDataSource* source =
            std::holds_alternative<TDBComboBox*>(row.Control) ? dtsPadrao : dtsItCapa;
        Apply(row.Control, row.Layouts[layout], source);
    }
}
