// Form description of TfrmCadAuto: the control tree with its design-time settings.
//
// Design size 760 by 470; the base's command column on the right, the work area beside it. At
// the top the selection (three framed groups side by side: groups, branches, assets) with the
// operation data beside it; below, the new parameters of the asset (the transfer's fields on
// the left, the revaluation's box on the right); at the bottom the observations. Fields sit in
// rows 27 pixels apart with their labels to the left; each container numbers its windowed
// children in the order they are described here, which is their reading order.

#include "batch/CadAuto.h"

#include "library/FormRows.h"
#include "platform/forms/FormDesign.h"

using namespace plat;
using namespace FormRows;

namespace {

/// An edit the operator types a code or a number into.
TEdit* Entry(TForm& f, const char* name, TWinControl* parent, int left, int top, int width,
             int maxLength, TColor color = clInfoBk) {
    return &Design<TEdit>(f, name, parent)
                .Bounds(left, top, width, kEditHeight)
                .Color(color)
                .Set([maxLength](TEdit& e) { e.SetMaxLength(maxLength); })
                .Get();
}

/// An edit that only shows a name or a figure: disabled, grey, out of the tab order.
TEdit* Display(TForm& f, const char* name, TWinControl* parent, int left, int top, int width) {
    return &Design<TEdit>(f, name, parent)
                .Bounds(left, top, width, kEditHeight)
                .Color(clBtnFace)
                .Enabled(false)
                .TabStop(false)
                .Get();
}

TGroupBox* Group(TForm& f, const char* name, TWinControl* parent, const char* caption, int left,
                 int top, int width, int height) {
    return &Design<TGroupBox>(f, name, parent)
                .Bounds(left, top, width, height)
                .Caption(caption)
                .Get();
}

TRadioButton* Radio(TForm& f, const char* name, TWinControl* parent, const char* caption, int top,
                    bool checked) {
    return &Design<TRadioButton>(f, name, parent)
                .Bounds(8, top, 58, kEditHeight)
                .Caption(caption)
                .Set([checked](TRadioButton& r) { r.SetChecked(checked); })
                .Get();
}

/// One selection group: "Todos" and "Lista", and the list button beside "Lista", after it in
/// the tab order. The button is a plain click: its handler runs the list dialog itself.
void SelectionGroup(TForm& f, TWinControl* parent, int left, const char* boxName,
                    const char* caption, TGroupBox*& box, const char* allName, TRadioButton*& all,
                    const char* listName, TRadioButton*& list, const char* lookupName,
                    TBtnLista*& lookup, const char* emptyError) {
    box = Group(f, boxName, parent, caption, left, 0, 108, 128);
    all = Radio(f, allName, box, "Todos", 24, false);
    list = Radio(f, listName, box, "Lista", 52, true);
    lookup = &Design<TBtnLista>(f, lookupName, box)
                  .Bounds(68, 52, kButtonSize, kButtonSize)
                  .Hint("Pesquisar")
                  .Caption("...")
                  .Get();
    lookup->SetAssociate(list);
    lookup->EmptyError = emptyError;
    // F2 on either radio of the group opens the list while "Lista" is chosen (the button
    // follows it), as in a code field.
    all->SetLookupButton(lookup);
}

/// Tab order of every container below `c` in the order its children were described.
void NumberTabOrder(TWinControl& c) {
    int order = 0;
    for (TControl* child : c.Children())
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            w->SetTabOrder(order++);
            NumberTabOrder(*w);
        }
}

} // namespace

void TfrmCadAuto::DescribeControls() {
    TForm& f = *this;
    SetCaption("Cadastramento Automático");
    SetDesignBounds(200, 120, 784, 470);
    lblCodTela->SetCaption("ZEP00701");
    TWinControl* work = panPrincipal;

    // ---- selection
    panSelecao = &Design<TPanel>(f, "panSelecao", work).Bounds(4, 4, 332, 128).Get();
    SelectionGroup(f, panSelecao, 0, "grbGrupoBem", "Grupo de Bem", grbGrupoBem, "rbtTodosGrupo",
                   rbtTodosGrupo, "rbtListaGrupo", rbtListaGrupo, "btnPesqGrupo", btnPesqGrupo,
                   "Não há Grupo de Bem Cadastrado");
    SelectionGroup(f, panSelecao, 112, "grbFilial", "Filial", grbFilial, "rbtTodosFil", rbtTodosFil,
                   "rbtListaFil", rbtListaFil, "btnPesqFil", btnPesqFil,
                   "Não há Filial Cadastrada.");
    SelectionGroup(f, panSelecao, 224, "grbBem", "Bem", grbBem, "rbtTodosBem", rbtTodosBem,
                   "rbtListaBem", rbtListaBem, "btnPesqBem", btnPesqBem, "");

    // ---- "Dados da Operação": labels, codes, their lookup buttons, names
    grbDadosOper = Group(f, "grbDadosOper", work, "Dados da Operação", 340, 4, 360, 128);
    const int labelW = 100, codeX = 110, nameX = codeX + 80;
    int y = 20;
    lblData = LabelAt(f, "lblData", grbDadosOper, "Data Operação", 8, y, labelW);
    depData = &Design<TDateEditPlus>(f, "depData", grbDadosOper)
                   .Bounds(codeX, y, 100, kEditHeight)
                   .Color(clInfoBk)
                   .Get();
    y += kRow;
    lblTipoOper = LabelAt(f, "lblTipoOper", grbDadosOper, "Tipo Operação", 8, y, labelW);
    dbeCdTipoOper = Entry(f, "dbeCdTipoOper", grbDadosOper, codeX, y, 55, 6);
    btnPesqTipoOper = LookupButton(f, "btnPesqTipoOper", grbDadosOper, codeX + 57, y, dbeCdTipoOper,
                                   "Operação", dtsPesqTipoOper);
    dbeNmTipoOper = Display(f, "dbeNmTipoOper", grbDadosOper, nameX, y, 166);
    y += kRow;
    lblMotivoOper = LabelAt(f, "lblMotivoOper", grbDadosOper, "Motivo Operação", 8, y, labelW);
    dbeCDMOTIVOOPER = Entry(f, "dbeCDMOTIVOOPER", grbDadosOper, codeX, y, 55, 6);
    btnPesqMotivoOper = LookupButton(f, "btnPesqMotivoOper", grbDadosOper, codeX + 57, y,
                                     dbeCDMOTIVOOPER, "Motivo Operação", dtsPesqMotivoOper);
    dbeNmMotivoOper = Display(f, "dbeNmMotivoOper", grbDadosOper, nameX, y, 166);
    y += kRow;
    // The operator code is twice as wide, so its button and name sit further right.
    lblOperResp = LabelAt(f, "lblOperResp", grbDadosOper, "Responsável", 8, y, labelW);
    dbeCdOperResp = Entry(f, "dbeCdOperResp", grbDadosOper, codeX, y, 100, 12);
    btnOperResp = LookupButton(f, "btnOperResp", grbDadosOper, codeX + 102, y, dbeCdOperResp,
                               "Responsável", dtsPesqOperResp);
    dbeNmOperResp = Display(f, "dbeNmOperResp", grbDadosOper, codeX + 125, y, 121);

    // ---- "Informe os novos parâmetros do bem"
    grbNovosParam =
        Group(f, "grbNovosParam", work, "Informe os novos parâmetros do bem", 4, 136, 696, 132);
    PanTransfCont = &Design<TPanel>(f, "PanTransfCont", grbNovosParam)
                         .Bounds(4, 16, 350, 110)
                         .Enabled(false)
                         .Get();
    y = 4;
    lblNovoGrupo = LabelAt(f, "lblNovoGrupo", PanTransfCont, "Grupo de Bem", 4, y, 108);
    dbeCdNovoGrupo = Entry(f, "dbeCdNovoGrupo", PanTransfCont, 114, y, 55, 6);
    btnNovoGrupoBem = LookupButton(f, "btnNovoGrupoBem", PanTransfCont, 171, y, dbeCdNovoGrupo,
                                   "Grupo de Bem", dtsPesqNovoGrupoBem);
    dbeNmNovoGruboBem = Display(f, "dbeNmNovoGruboBem", PanTransfCont, 194, y, 150);
    y += kRow;
    lblNovoTipoDep = LabelAt(f, "lblNovoTipoDep", PanTransfCont, "Tipo Depreciação", 4, y, 108);
    dbeCdTipoDepNovo = Entry(f, "dbeCdTipoDepNovo", PanTransfCont, 114, y, 55, 6);
    btnNovoTipoDep = LookupButton(f, "btnNovoTipoDep", PanTransfCont, 171, y, dbeCdTipoDepNovo,
                                  "Tipo Depreciação", dtsPesqTipoDeprec);
    dbeNmTipoDepNovo = Display(f, "dbeNmTipoDepNovo", PanTransfCont, 194, y, 150);
    y += kRow;
    lblNovoIncentivo =
        LabelAt(f, "lblNovoIncentivo", PanTransfCont, "Incentivo/Coefic.", 4, y, 108);
    dbeNovoIncentivo = Display(f, "dbeNovoIncentivo", PanTransfCont, 114, y, 80);
    dbeNovoCoefic = Display(f, "dbeNovoCoefic", PanTransfCont, 198, y, 80);

    grbReavalia =
        Group(f, "grbReavalia", grbNovosParam, "Dados para reavaliação", 358, 16, 330, 110);
    grbReavalia->SetEnabled(false);
    y = 20;
    lblTpOper = LabelAt(f, "lblTpOper", grbReavalia, "Tipo da Operação", 8, y, 150);
    cbbTpOper = &Design<TComboBox>(f, "cbbTpOper", grbReavalia)
                     .Bounds(160, y, 110, kEditHeight)
                     .Color(clInfoBk)
                     .Enabled(false)
                     .Set([](TComboBox& c) {
                         c.SetStyle(csDropDownList);
                         c.SetItems({"Contábil", "Fiscal"});
                         c.SetItemIndex(-1);
                     })
                     .Get();
    y += kRow;
    lblVdUtil = LabelAt(f, "lblVdUtil", grbReavalia, "Vd.Útil Restante (Meses)", 8, y, 150);
    dbeVdUtil = Entry(f, "dbeVdUtil", grbReavalia, 160, y, 60, 3, clWindow);
    y += kRow;
    lblVrRes = LabelAt(f, "lblVrRes", grbReavalia, "Valor Restante", 8, y, 150);
    dbeVrRes = Entry(f, "dbeVrRes", grbReavalia, 160, y, 110, 15, clWindow);

    // ---- "Observações da Operação"
    grbObservacao = Group(f, "grbObservacao", work, "Observações da Operação", 4, 272, 696, 140);
    dbmObsOper = &Design<TMemo>(f, "dbmObsOper", grbObservacao)
                      .Bounds(8, 18, 680, 114)
                      .Color(clWindow)
                      .Set([](TMemo& m) { m.SetMaxLength(2000); })
                      .Get();

    // ---- tab order: the work area first, then the command column
    NumberTabOrder(*work);
    panPrincipal->SetTabOrder(0);
    panBotoes->SetTabOrder(1);
    SetInitialFocus(depData);
}
