/*
 * Gives screens shared helpers that stand between the operator's input, the datasets and the
 * application server. CheckResultServ runs a remote call, and LoadReply moves a reply's packet
 * into a dataset; both report failures through MensErro, which by default leaves the running
 * action by exception. GridText and RefreshGrid deal with text still pending in a control, so
 * RefreshGrid has to run before the dataset's values are used. No state is kept between calls.
 */
#include "library/Consiste.h"

#include "library/Controls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Packet.h"
#include "platform/forms/Application.h"

#include "platform/forms/ComboBox.h"
#include "platform/forms/Control.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/net/RemoteError.h"

#include <algorithm>

namespace Consiste {

std::string AllTrim(std::string_view text) {
    // The cast keeps the bytes of accented UTF-8 letters, which are negative where char is signed,
    // from counting as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool EmptyString(std::string_view text) {
    return AllTrim(text).empty();
}

std::string Ajusta(std::string_view text, int width) {
    std::string code = AllTrim(text);
    const bool digits = !code.empty() && std::all_of(code.begin(), code.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    // An empty code stays empty instead of becoming zeros. The length test also keeps the
    // subtraction below from wrapping: "7" with width 3 inserts 3 - 1 = 2 zeros.
    if (digits && static_cast<int>(code.size()) < width)
        code.insert(0, static_cast<std::size_t>(width) - code.size(), '0');
    return code;
}

std::string DateMask() {
    return "!99/99/0000;1;_";
}

plat::TDateTime PriDiaMes(plat::TDateTime date) {
    const auto p = date.Decode();
    return plat::TDateTime::Encode(p.year, p.month, 1);
}

void MensErro(const std::string& text, TAfterError after) {
    plat::Application().Interaction().MessageBox(text, plat::Application().Title,
                                                 plat::TMsgIcon::Error, plat::TMsgButtons::OK);
    if (after == TAfterError::Abort)
        plat::Abort();
}

plat::TRemoteValue CheckResultServ(const std::function<plat::TRemoteValue()>& call,
                                   TAfterError after, int) {
    // Just these two exception types are turned into a message; others pass to the caller. An
    // abort raised by MensErro inside a handler leaves this function too.
    try {
        return call();
    } catch (const plat::ERemoteError& e) {
        MensErro(e.what(), after);
    } catch (const plat::ETransportError& e) {
        MensErro(e.what(), after);
    }
    // Reached only after an error with TAfterError::Continue, so such callers must cope with an
    // empty value.
    return {};
}

void LoadReply(plat::TClientDataSet& target, const plat::TRemoteValue& reply) {
    if (!reply.IsPacket())
        MensErro("O servidor de aplicação não devolveu os dados esperados (recebido: " +
                 std::string(plat::TRemoteValue::KindName(reply.GetKind())) + ").");
    // MensErro above aborts by default, so a reply without a packet never gets here and the target
    // keeps its content.
    target.SetData(reply.Packet());
}

int IndiceCol(const plat::TDBGrid& grid, std::string_view fieldName) {
    const std::string wanted = plat::Utf8Lower(fieldName);
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (plat::Utf8Lower(grid.Columns(i).FieldName) == wanted)
            return i;
    return -1;
}

std::string GridText(const plat::TDBGrid& grid, std::string_view fieldName, bool editText) {
    const int col = IndiceCol(grid, fieldName);
    if (col < 0)
        return {};
    if (grid.EditorMode() && grid.SelectedIndex() == col)
        return grid.InplaceEditor().Text();
    plat::TField* f = grid.Columns(col).Field();
    // A column without a field gives the same empty text as a field without a column; callers
    // can't tell them apart.
    if (!f)
        return {};
    return editText ? f->Text() : f->DisplayText();
}

namespace {

// Writes a bound text control's pending text into its field, as leaving it would, but without
// its exit handler; only while its dataset is being edited.
template <class C> bool WritePending(plat::TWinControl* c) {
    auto* e = dynamic_cast<C*>(c);
    if (!e)
        return false;
    plat::TField* f = e->Field();
    if (f && e->Modified()) {
        const auto state = f->DataSet().State();
        if (state == plat::TDataSetState::Edit || state == plat::TDataSetState::Insert)
            e->WriteToField(*f);
    }
    // True means the control is of type C, even when nothing was written; it stops the chain of
    // attempts in RefreshGrid.
    return true;
}

} // namespace

void RefreshGrid(plat::TForm& screen) {
    plat::TWinControl* c = screen.ActiveControl();
    if (!c)
        return;
    if (auto* g = dynamic_cast<plat::TDBGrid*>(c)) {
        if (g->EditorMode())
            g->UpdateData();
        return;
    }
    WritePending<plat::TDBEdit>(c) || WritePending<plat::TDBMemo>(c) ||
        WritePending<TDBDateEditPlus>(c) || WritePending<plat::TDBComboBox>(c);
}

void SetChildEnabled(plat::TWinControl& container, bool enabled) {
    for (plat::TControl* c : container.Children())
        c->SetEnabled(enabled);
}

} // namespace Consiste
