/*
 * Builds the controls of two base screens in their constructors and supplies the default behaviour
 * that derived screens override or call back into. In TfrmPadraoGrid the button is the centre of
 * each command: its click goes through a lambda to a virtual handler, and the matching menu item
 * clicks the button instead of calling the handler. Grid and navigator share the data source
 * dtsPadrao, and the list handlers do nothing while no dataset is attached. TfrmRotiGeral has
 * fewer controls and routes two keys to its buttons. Construction order matters, because later
 * controls take earlier ones as parent or data source.
 */
#include "library/PadraoGrid.h"

#include "library/Lookup.h"

#include "platform/data/DataSet.h"
#include "platform/forms/FormDesign.h"

using namespace plat;

namespace {

// Places a button by its position in the bar. Each is 25 wide with a gap of 2, so index 0 starts
// at 4 and index 7 at 4 + 7 * 27 = 193, ending at 218. The navigator starts at 226, so a button at
// index 8 (220 to 245) would overlap it.
TButtonFlat* CommandButton(TForm& form, const char* name, TPanel* bar, int index, const char* hint,
                           TCommandKind kind) {
    return &Design<TButtonFlat>(form, name, bar)
                .Bounds(4 + index * 27, 3, 25, 25)
                .Hint(hint)
                .Caption(hint)
                .Kind(kind)
                .Get();
}

} // namespace

// The list is built on the first call and shared by later ones, so the reference stays valid after
// a screen is gone.
const std::vector<std::string>& TfrmPadraoGrid::StandardMessages() {
    static const std::vector<std::string> lines = {
        "Excl|Confirma a exclusão do registro?",
        "Canc|Confirma o cancelamento das alterações?",
    };
    return lines;
}

TfrmPadraoGrid::TfrmPadraoGrid() {
    panBotoes = &Design<TPanel>(*this, "panBotoes").Align(alTop).Bounds(0, 0, 0, 31).Get();
    sbtIncluir = CommandButton(*this, "sbtIncluir", panBotoes, 0, "Incluir", ckInclude);
    sbtAlterar = CommandButton(*this, "sbtAlterar", panBotoes, 1, "Alterar", ckAlter);
    sbtExcluir = CommandButton(*this, "sbtExcluir", panBotoes, 2, "Excluir", ckDelete);
    sbtConfirmar = CommandButton(*this, "sbtConfirmar", panBotoes, 3, "Confirmar", ckConfirm);
    sbtCancelar = CommandButton(*this, "sbtCancelar", panBotoes, 4, "Cancelar", ckCancel);
    sbtProcurar = CommandButton(*this, "sbtProcurar", panBotoes, 5, "Procurar", ckSearch);
    sbtVerificar = CommandButton(*this, "sbtVerificar", panBotoes, 6, "Verificar", ckVerify);
    sbtImprimir = CommandButton(*this, "sbtImprimir", panBotoes, 7, "Imprimir", ckPrint);
    dbnPadrao = &Design<TDBNavigator>(*this, "dbnPadrao", panBotoes).Bounds(226, 3, 300, 25).Get();
    lblCodTela =
        &Design<TLabel>(*this, "lblCodTela", panBotoes).Bounds(540, 8, 80, 15).Bold().Get();

    pgcPadrao = &Design<TCustomPageControl98>(*this, "pgcPadrao").Align(alClient).Get();
    tshPadrao =
        &Design<TTabSheet>(*this, "tshPadrao", pgcPadrao).Caption("Folha de Dados (Grade)").Get();
    tshFormulario =
        &Design<TTabSheet>(*this, "tshFormulario", pgcPadrao).Caption("Formulário").Get();
    // No dataset is attached here, so handlers must cope with a null DataSet() until one is.
    dtsPadrao = &Own<TDataSource>("dtsPadrao");
    dbgPadrao = &Design<TDBGrid>(*this, "dbgPadrao", tshPadrao)
                     .Align(alClient)
                     .Set([this](TDBGrid& g) { g.SetDataSource(dtsPadrao); })
                     .Get();
    dbnPadrao->SetDataSource(dtsPadrao);

    msgPadrao = &Add<TMessages>("msgPadrao");
    msgMensagensPadroes = &Add<TMessages>("msgMensagensPadroes");
    msgMensagensPadroes->SetItems(StandardMessages());

    mnuPrincipal = &Add<TMainMenu>("mnuPrincipal");
    SetMenu(mnuPrincipal);
    mnuManutencao = &Add<TMenuItem>("mnuManutencao");
    mnuManutencao->SetCaption("&Manutenção");
    mnuPrincipal->Add(*mnuManutencao);
    // Screens give their own commands Ctrl+A, T, F, O and E; the standard ones keep clear of them.
    struct Item {
        // The address of the member, not its value: the loop below creates the item and stores it
        // through this pointer. The button is copied by value, so the buttons have to exist before
        // the table is built.
        TMenuItem** item;
        const char* name;
        const char* caption;
        TShortCut shortcut;
        TButtonFlat* button;
    };
    const Item items[] = {
        {&mnuIncluir, "mnuIncluir", "&Incluir", CtrlKey('N'), sbtIncluir},
        {&mnuAlterar, "mnuAlterar", "&Alterar", CtrlKey('U'), sbtAlterar},
        {&mnuExcluir, "mnuExcluir", "&Excluir", CtrlKey('D'), sbtExcluir},
        {&mnuConfirmar, "mnuConfirmar", "C&onfirmar", CtrlKey('G'), sbtConfirmar},
        {&mnuCancelar, "mnuCancelar", "&Cancelar", CtrlKey('Z'), sbtCancelar},
        {&mnuProcurar, "mnuProcurar", "&Procurar", CtrlKey('L'), sbtProcurar},
        {&mnuVerificar, "mnuVerificar", "&Verificar", CtrlKey('R'), sbtVerificar},
        {&mnuImprimir, "mnuImprimir", "I&mprimir", CtrlKey('P'), sbtImprimir},
    };
    for (const Item& i : items) {
        *i.item = &Add<TMenuItem>(i.name);
        (*i.item)->SetCaption(i.caption);
        (*i.item)->SetShortCut(i.shortcut);
        (*i.item)->SetParent(mnuManutencao);
        BindMenu(*i.item, i.button);
    }

    // Handlers reach the screen's overrides: they run only after construction.
    OnCreate = [this](TControl& s) { FormCreate(s); };
    OnClose = [this](TForm& s, TCloseAction& a) { FormClose(s, a); };
    // Toolbar clicks and menu choices both end in these lambdas, since BindMenu clicks the button.
    // A rule put in a handler therefore holds for both ways in.
    sbtIncluir->OnClick = [this](TControl& s) { sbtIncluirClick(s); };
    sbtAlterar->OnClick = [this](TControl& s) { sbtAlterarClick(s); };
    sbtExcluir->OnClick = [this](TControl& s) { sbtExcluirClick(s); };
    sbtConfirmar->OnClick = [this](TControl& s) { sbtConfirmarClick(s); };
    sbtCancelar->OnClick = [this](TControl& s) { sbtCancelarClick(s); };
    sbtProcurar->OnClick = [this](TControl& s) { sbtProcurarClick(s); };
    sbtVerificar->OnClick = [this](TControl& s) { sbtVerificarClick(s); };
    sbtImprimir->OnClick = [this](TControl& s) { sbtImprimirClick(s); };
    dtsPadrao->OnStateChange = [this](TDataSource& s) { dtsPadraoStateChange(s); };
    dbgPadrao->OnTitleClick = [this](TDBGrid& g, TColumn& c) { dbgPadraoTitleClick(g, c); };
}

// With the same title clicked three times the order goes ascending, descending, ascending; another
// title starts again at ascending. A column without a matching field is ignored, since
// SetIndexFieldNames would throw for it.
void TfrmPadraoGrid::dbgPadraoTitleClick(TDBGrid& grid, TColumn& column) {
    TDataSet* ds = grid.DataSet();
    // Only a list at rest is ordered: a record being edited would be posted by the change.
    if (!ds || ds->State() != TDataSetState::Browse || !ds->FindField(column.FieldName))
        return;
    // The list's index, so its moves and reloads follow the order shown; the same title again
    // turns the order round.
    const bool again = ds->IndexFieldNames() == column.FieldName;
    // The whole index text is compared, so an index over "A;B" is not the same title as "A", and
    // the click sorts ascending.
    const TSortOrder order = again && ds->IndexOrder() == TSortOrder::Ascending
                                 ? TSortOrder::Descending
                                 : TSortOrder::Ascending;
    ds->SetIndexFieldNames(column.FieldName, order);
}

// Both lambdas keep plain pointers, so the item and the button must stay alive as long as either
// can still be clicked or changed.
void TfrmPadraoGrid::BindMenu(TMenuItem* item, TSpeedButton* button) {
    item->OnClick = [button](TMenuItem&) {
        // Only Enabled is mirrored to the item, so the button is asked again at the moment of the
        // choice.
        if (button->Reachable())
            button->Click();
    };
    // Copied once by hand because the listener hears only of later changes; a button disabled
    // before the binding would otherwise leave its item enabled.
    item->SetEnabled(button->Enabled());
    button->AddPropertyListener([item, button](TComponent&, TProperty property) {
        if (property == TProperty::Enabled)
            item->SetEnabled(button->Enabled());
    });
}

// Brings the list page to the front on creation; an override keeps this only by calling the base
// version.
void TfrmPadraoGrid::FormCreate(TControl&) {
    pgcPadrao->SetActivePage(tshPadrao);
}

void TfrmPadraoGrid::FormClose(TForm&, TCloseAction& action) {
    action = caFree;
}

// Append first ends an edit in progress, posting it if it was modified and cancelling it if not,
// so a second click on an untouched new record replaces it with another.
void TfrmPadraoGrid::sbtIncluirClick(TControl&) {
    TDataSet* ds = dtsPadrao->DataSet();
    if (!ds)
        return;
    // CreateDataSet empties a dataset that is already open, so it is called only for a closed one.
    // It throws when the dataset has no fields.
    if (!ds->Active())
        ds->CreateDataSet();
    ds->Append();
}

// Empty defaults: a screen that offers one of these commands overrides its handler, and without an
// override the click has no effect.
void TfrmPadraoGrid::sbtAlterarClick(TControl&) {}
void TfrmPadraoGrid::sbtExcluirClick(TControl&) {}
void TfrmPadraoGrid::sbtConfirmarClick(TControl&) {}
void TfrmPadraoGrid::sbtCancelarClick(TControl&) {}

// A closed dataset is skipped like a missing one, so the dialog is opened only over an active
// list.
void TfrmPadraoGrid::sbtProcurarClick(TControl&) {
    if (TDataSet* ds = dtsPadrao->DataSet(); ds && ds->Active())
        Procurar::Procura(*ds);
}

void TfrmPadraoGrid::sbtVerificarClick(TControl&) {}
void TfrmPadraoGrid::sbtImprimirClick(TControl&) {}
void TfrmPadraoGrid::dtsPadraoStateChange(TDataSource&) {}

TfrmRotiGeral::TfrmRotiGeral() {
    // Wide enough for the screen code ("ZEP00701") under the buttons, which sit in its middle.
    panBotoes = &Design<TPanel>(*this, "panBotoes").Align(alRight).Bounds(0, 0, 64, 0).Get();
    // In a column 64 wide, a button of 25 leaves 39, so 19 on the left centres it. The second
    // button starts at 36, which is 8 + 25 and a gap of 3.
    sbtConfirmar = &Design<TButtonFlat>(*this, "sbtConfirmar", panBotoes)
                        .Bounds(19, 8, 25, 25)
                        .Hint("Confirmar")
                        .Caption("Confirmar")
                        .Kind(ckConfirm)
                        .Get();
    sbtFechar = &Design<TButtonFlat>(*this, "sbtFechar", panBotoes)
                     .Bounds(19, 36, 25, 25)
                     .Hint("Fechar")
                     .Caption("Fechar")
                     .Kind(ckClose)
                     .Get();
    lblCodTela = &Design<TLabel>(*this, "lblCodTela", panBotoes).Bounds(2, 70, 60, 15).Get();
    panPrincipal = &Design<TPanel>(*this, "panPrincipal").Align(alClient).Get();
    msgPadrao = &Add<TMessages>("msgPadrao");
    OnClose = [this](TForm& s, TCloseAction& a) { FormClose(s, a); };
    sbtConfirmar->OnClick = [this](TControl& s) { sbtConfirmarClick(s); };
    sbtFechar->OnClick = [this](TControl&) { Close(); };
    // The routine's two commands from the keyboard, whatever control has the focus: Ctrl+G
    // confirms, as the maintenance screens' confirm does, and Escape closes.
    SetKeyPreview(true);
    OnKeyDown = [this](TControl&, TKey& key, TShiftState shift) {
        TButtonFlat* command = nullptr;
        if (TShortCut{key, shift} == CtrlKey('G'))
            command = sbtConfirmar;
        else if (key == vk::Escape && shift == TShiftState{})
            command = sbtFechar;
        if (!command)
            return;
        // The key is consumed before the button is asked, so it does not reach the focused control
        // even when the command is unavailable.
        key = 0;
        if (command->Reachable())
            command->Click();
    };
}

void TfrmRotiGeral::FormClose(TForm&, TCloseAction& action) {
    action = caFree;
}
void TfrmRotiGeral::sbtConfirmarClick(TControl&) {}
