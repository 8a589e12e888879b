// Form description of TfrmTransfContabil: the control tree with its design-time settings.
//
// Design size 787 by 653. Under the base screen's command bar sits the company-and-period panel;
// the base's page control fills the rest. The form page holds the header and the asset at the
// top (scroll box) and the operation-data pages below. Fields are laid out in rows 27 pixels
// apart with their labels to the left; each container numbers its windowed children in the
// order they are described here, which is their reading order.

#include "transfer/TransfContabil.h"

#include "library/FormRows.h"
#include "platform/forms/FormDesign.h"

#include <string>

using namespace plat;
using namespace FormRows;

namespace {

/// A label's text in bold (the selection panel's labels).
constexpr bool kBold = true;
/// A column the operator cannot type into.
constexpr bool kReadOnly = true;

/// A data-bound edit an operator types into.
TDBEdit* Entry(TForm& f, const char* name, TWinControl* parent, int left, int top, int width,
               TDataSource* src, const char* field, TColor color = clWindow) {
    // The colour given here is only the starting one. For edits listed in ControlaCampos, the
    // colour, the enabled state or the binding can be replaced whenever the layout is chosen
    // again.
    return &Design<TDBEdit>(f, name, parent)
                .Bounds(left, top, width, kEditHeight)
                .Color(color)
                .Set([&](TDBEdit& e) { e.Bind(src, field); })
                .Get();
}

/// A data-bound edit that only shows a value: disabled, in the button-face colour (the colour
/// also tells the enabling rules to leave it disabled).
TDBEdit* Display(TForm& f, const char* name, TWinControl* parent, int left, int top, int width,
                 TDataSource* src, const char* field) {
    // Goes through Entry so that shown and typed values share one geometry and one kind of
    // control. That lets ControlaCampos rebind either sort through the same TDBEdit branch.
    TDBEdit* e = Entry(f, name, parent, left, top, width, src, field, clBtnFace);
    e->SetEnabled(false);
    return e;
}

TButtonFlat* Command(TForm& f, const char* name, TWinControl* bar, int left, const char* hint) {
    // Top 3 and size 25 by 25 match the navigator set in DescribeCommandBar, so the bar keeps one
    // line. The button starts disabled and has to be enabled by the screen's rules before it can
    // be used.
    return &Design<TButtonFlat>(f, name, bar)
                .Bounds(left, 3, 25, 25)
                .Hint(hint)
                .Caption(hint)
                .Enabled(false)
                .Get();
}

TMenuItem* MenuEntry(TForm& f, const char* name, TMenuItem* parent, const char* caption,
                     char shortcut) {
    // The shortcut is given as a bare letter and becomes Ctrl plus that letter; it is independent
    // of the letter marked with & in the caption. Both kinds of letter have to stay distinct
    // within the menu.
    auto& item = f.Add<TMenuItem>(name);
    item.SetCaption(caption);
    item.SetShortCut(CtrlKey(shortcut));
    item.SetEnabled(false); // follows its button, which starts disabled
    item.SetParent(parent);
    return &item;
}

TGroupBox* Group(TForm& f, const char* name, TWinControl* parent, const char* caption, int left,
                 int top, int width, int height) {
    // Positions of controls placed inside are relative to the box, and its caption takes up the
    // top, which is why the rows in the group boxes begin at 20.
    return &Design<TGroupBox>(f, name, parent)
                .Bounds(left, top, width, height)
                .Caption(caption)
                .Get();
}

TPanel* Area(TForm& f, const char* name, TWinControl* parent, int left, int top, int width,
             int height) {
    // A panel without caption that only groups controls. Moving it moves everything inside, since
    // children are placed relative to it.
    return &Design<TPanel>(f, name, parent).Bounds(left, top, width, height).Get();
}

/// Tab order of every container below `c` in the order its children were described.
void NumberTabOrder(TWinControl& c) {
    // Counting starts again at 0 in each container, and children that are not windowed, such as
    // labels, use no number: a label, an edit, a label and an edit give the two edits 0 and 1. The
    // order comes from Children(), so describing a control earlier or later changes where Tab
    // goes.
    int order = 0;
    for (TControl* child : c.Children())
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            w->SetTabOrder(order++);
            NumberTabOrder(*w);
        }
}

void AddColumn(TDBGrid& g, const char* field, int width, bool readOnly = false,
               const char* title = "") {
    // Columns are numbered by the order of these calls. Code that sets a button style or a pick
    // list by index, as DescribeLinePages does, must be changed along with any column inserted in
    // between.
    TColumn& c = g.AddColumn(field, width);
    c.ReadOnly = readOnly;
    c.Title.Caption = title;
}

/// A page of lines: a panel filling the page, a group box with the caption, and the grid in
/// it over `src`, editable with titles, lines, tabs and confirmed deletes.
TDBGrid* LinesGrid(TForm& f, TTabSheet* page, const char* panName, TPanel*& pan,
                   const char* boxName, TGroupBox*& box, const char* caption, const char* gridName,
                   int width, int height, TDataSource* src) {
    // The panel and the box are handed back through the reference parameters, normally form
    // members, and the panel must be set first because it is the parent of the box. For a page of
    // 761 by 316 the box measures 753 by 308 and the grid 737 by 282, which leaves 8 pixels at the
    // grid's sides and bottom.
    pan = Area(f, panName, page, 0, 0, width, height);
    box = Group(f, boxName, pan, caption, 4, 4, width - 8, height - 8);
    TDBGrid* g = &Design<TDBGrid>(f, gridName, box)
                      .Bounds(8, 18, width - 24, height - 34)
                      .Color(clInfoBk)
                      .Get();
    g->SetDataSource(src);
    // dgEditing is only the starting value; for the accounting grid dbgContabilizacaoColEnter
    // switches it column by column. dgConfirmDelete matters there because a deleted entry is sent
    // to the server straight away.
    g->SetOptions({dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                   dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
    return g;
}

// Columns of the header and asset: labels, codes, their lookup buttons, names.
constexpr int kLabelWidth = 100, kCodeLeft = 110, kNameLeft = kCodeLeft + 80;
/// The operation-data pages' client area: the page control less its tabs and frame.
constexpr int kPageWidth = 761, kPageHeight = 316;

} // namespace

void TfrmTransfContabil::DescribeControls() {
    // The base screen's controls must exist before this runs: the steps below reach into its list
    // grid, command bar, menu and pages. The order of the Describe calls matters as well, since it
    // also sets the order in which Tab visits the controls.
    SetCaption("Transferência Contábil");
    SetFormStyle(fsMDIChild);
    SetDesignBounds(278, 125, 787, 653);
    // The base screen's key handlers are not wanted here: neither the form nor the list grid
    // reacts to keys of its own.
    OnKeyDown = nullptr;
    // The handlers are removed here, after the base has set them. A key handler that this screen
    // needs has to be assigned later than this point or it is lost.
    OnKeyPress = nullptr;
    dbgPadrao->OnKeyDown = nullptr;
    dbgPadrao->OnKeyPress = nullptr;

    // From here on the controls are created from the top of the screen down. A control has to be
    // described after its parent, because the parent's pointer is passed on when the child is
    // made.
    DescribeCommandBar();
    DescribeSelection();
    DescribeList();
    DescribeHeaderAndAsset();
    DescribeOperationPages();

    // ---- tab order: the screen top to bottom, then each container as described
    NumberTabOrder(*this);
    // Has to follow NumberTabOrder, which would overwrite these numbers. The selection panel is
    // created after the base's bar and pages, so creation order alone would put it behind the
    // pages; these three lines place it between them.
    panBotoes->SetTabOrder(0);
    panEmpresa->SetTabOrder(1);
    pgcPadrao->SetTabOrder(2);
}

// The command bar: the base's commands, then this screen's, the navigator and the code.
void TfrmTransfContabil::DescribeCommandBar() {
    TForm& f = *this;
    // Printing is switched off here, yet the button stays on the bar, and its left edge is the
    // point from which all positions of the added commands are measured.
    sbtImprimir->SetEnabled(false);
    const int first = sbtImprimir->Bounds().Left + 31;
    // The buttons are 25 wide and follow each other every 27 pixels, which leaves gaps of 2. The
    // sixth starts at first + 135 and ends at first + 160, so another button means moving the
    // navigator as well.
    sbtCarregarEspec =
        Command(f, "sbtCarregarEspec", panBotoes, first, "Carregar Especificações da Operação");
    sbtCarregarEspec->SetKind(ckLoadCharacteristics);
    sbtProcessar = Command(f, "sbtProcessar", panBotoes, first + 27, "Processar Operação");
    sbtProcessar->SetKind(ckProcess);
    sbtCancelaTrans = Command(f, "sbtCancelaTrans", panBotoes, first + 54, "Cancelar Operação");
    sbtCancelaTrans->SetKind(ckCancelOperation);
    sbtContabilizar = Command(f, "sbtContabilizar", panBotoes, first + 81, "Contabilizar");
    sbtContabilizar->SetKind(ckPost);
    sbtCancelaConta =
        Command(f, "sbtCancelaConta", panBotoes, first + 108, "Cancelar Contabilização");
    sbtCancelaConta->SetKind(ckCancelPosting);
    sbtCadAut = Command(f, "sbtCadAut", panBotoes, first + 135, "Cadastramento Automático");
    sbtCadAut->SetKind(ckBatch);
    // Leaves 6 pixels after the last button. The navigator is 240 wide and the screen code begins
    // 250 after its left edge, so both move together when navLeft changes.
    const int navLeft = first + 166;
    dbnPadrao->SetBounds(navLeft, 3, 240, 25);
    dbnPadrao->SetCaptionField("CAPADBTNOME");
    lblCodTela->SetBounds(navLeft + 250, 8, 80, 15);
    lblCodTela->SetCaption("ZEP00700");

    // Shortcut and underlined letter differ in several of these entries: this one opens with
    // Ctrl+A but is marked with s, and the next uses Ctrl+T but is marked with r. A caption can
    // therefore be reworded without touching the shortcut.
    mnuCarregarEspec = MenuEntry(f, "mnuCarregarEspec", mnuManutencao,
                                 "Carregar E&specificações da Operação", 'A');
    mnuProcessar =
        MenuEntry(f, "mnuProcessar", mnuManutencao, "P&rocessar Transferência Contábil", 'T');
    mnuCancelaTrans =
        MenuEntry(f, "mnuCancelaTrans", mnuManutencao, "Cancelar Trans&ferência Contábil", 'F');
    mnuContabilizar =
        MenuEntry(f, "mnuContabilizar", mnuManutencao, "C&ontabiliar Transferência Contábil", 'O');
    mnuCancelaConta =
        MenuEntry(f, "mnuCancelaConta", mnuManutencao, "Canc&elar Contabilização", 'E');
    // Ctrl+M: the letters of the other commands here and of the base screen's are taken.
    mnuCadAut = MenuEntry(f, "mnuCadAut", mnuManutencao, "Cadastramento A&utomático", 'M');
}

// Company and period, under the command bar.
void TfrmTransfContabil::DescribeSelection() {
    TForm& f = *this;
    // Top 31 is the height kept for the command bar, and the panel's 52 pixels end at 83. Aligned
    // to the top, it keeps the full width of the form when that is resized.
    panEmpresa = &Design<TPanel>(f, "panEmpresa").Align(alTop).Bounds(0, 31, 787, 52).Get();
    const int top = 16;
    lblEmpresa = LabelAt(f, "lblEmpresa", panEmpresa, "Empresa", 8, top, 62, kBold);
    // The code takes two characters and is not bound to a dataset, so code has to read it when a
    // company is chosen. The row runs from left to right without overlap: code from 72 to 102,
    // button from 104, name from 127 to 387, period label from 404.
    medCdEmpresa = &Design<TMaskEdit>(f, "medCdEmpresa", panEmpresa)
                        .Bounds(72, top, 30, kEditHeight)
                        .Color(clInfoBk)
                        .Set([](TMaskEdit& e) { e.SetMaxLength(2); })
                        .Get();
    // The button is given the code edit it serves, which must therefore be created first.
    btpEmpresa =
        LookupButton(f, "btpEmpresa", panEmpresa, 104, top, medCdEmpresa, "Empresa", dtsEmpresa);
    btpEmpresa->EmptyError = "Não há Empresa cadastrada";
    // Holds the company's name for display only: disabled and left out of the tab order, so Tab
    // goes on to the period. It is a plain edit with no binding, and its text has to be set by
    // code.
    edtNmEmpresa = &Design<TEdit>(f, "edtNmEmpresa", panEmpresa)
                        .Bounds(127, top, 260, kEditHeight)
                        .Color(clBtnFace)
                        .Enabled(false)
                        .TabStop(false)
                        .Get();
    lblPeriodo = LabelAt(f, "lblPeriodo", panEmpresa, "Período", 404, top, 60, kBold);
    // The names start with Sunday, and their position in the list is what tells the days apart.
    // Both period edits share the list, and the callbacks refer to this local variable, so they
    // must not be kept beyond the end of this method.
    const std::vector<std::string> dayNames = {"Domingo", "Segunda", "Terça", "Quarta",
                                               "Quinta",  "Sexta",   "Sábado"};
    depDtInicial = &Design<TDateEditPlus>(f, "depDtInicial", panEmpresa)
                        .Bounds(466, top, 100, kEditHeight)
                        .Color(clWindow)
                        .Set([&](TDateEditPlus& e) { e.SetDayNames(dayNames); })
                        .Get();
    lblA = LabelAt(f, "lblA", panEmpresa, "à", 572, top, 12, kBold);
    depDtFinal = &Design<TDateEditPlus>(f, "depDtFinal", panEmpresa)
                      .Bounds(588, top, 100, kEditHeight)
                      .Color(clWindow)
                      .Set([&](TDateEditPlus& e) { e.SetDayNames(dayNames); })
                      .Get();
    // Placed at the end because the edit must exist before it can be named as the first to get the
    // focus.
    SetInitialFocus(medCdEmpresa);
}

// The list page's grid.
void TfrmTransfContabil::DescribeList() {
    // There is no dgEditing among the options, so rows are selected as a whole, several at a time,
    // and nothing is typed into the list, even in the two columns below that are not marked
    // read-only.
    dbgPadrao->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                           dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect});
    // The widths add up to 1440 pixels, well beyond the form's 787, so the later columns are
    // reached by scrolling sideways. The columns worth seeing at once therefore belong at the
    // front.
    AddColumn(*dbgPadrao, "IDSITCAPAOPER", 70, kReadOnly);
    AddColumn(*dbgPadrao, "DTCAPAOPEBEM", 82, kReadOnly);
    AddColumn(*dbgPadrao, "NRSEQCAPAOPEBEM", 72, kReadOnly);
    AddColumn(*dbgPadrao, "NMTIPOOPERBEM", 170, kReadOnly);
    AddColumn(*dbgPadrao, "IDTIPOFECHAOPER", 77);
    AddColumn(*dbgPadrao, "CDPATRIBEMATIVO", 112);
    AddColumn(*dbgPadrao, "NMBEMATIVO", 150, kReadOnly);
    AddColumn(*dbgPadrao, "IDIDENTCAPAOPER", 123, kReadOnly);
    AddColumn(*dbgPadrao, "DTINCCAPAOPER", 118, kReadOnly, "Data/Hora Inc.");
    AddColumn(*dbgPadrao, "OPERINCL", 110, kReadOnly);
    AddColumn(*dbgPadrao, "DTATUCAPAOPER", 116, kReadOnly, "Data/Hora Manu.");
    AddColumn(*dbgPadrao, "OPERATU", 152, kReadOnly);
    AddColumn(*dbgPadrao, "CDBEMATIVO", 88, kReadOnly);
}

// The form page, top: header and asset in a scroll box.
void TfrmTransfContabil::DescribeHeaderAndAsset() {
    TForm& f = *this;
    // The box is 156 high and holds the header panel (0 to 114) and the asset panel (114 to 152).
    // The operation pages begin at 160, so making either panel taller than this brings up a scroll
    // bar instead of pushing the pages down.
    scbNovoGrupoBem =
        &Design<TScrollBox>(f, "scbNovoGrupoBem", tshFormulario).Bounds(0, 0, 771, 156).Get();
    panDadosCapa = Area(f, "panDadosCapa", scbNovoGrupoBem, 0, 0, 767, 114);
    TDataSource* capa = dtsPadrao;
    // Four rows follow at 6, 33, 60 and 87; one more step of 27 reaches 114, exactly the height of
    // the panel. A fifth row would need a taller panel and a lower panBem.
    int y = 6;
    lblNrOper = LabelAt(f, "lblNrOper", panDadosCapa, "Nr. Operação", 8, y, kLabelWidth);
    // Besides showing the number, this edit is a source of data: cdsCtblCapaOpeBeforePost copies
    // its text into each accounting entry as the operation number.
    dbeNrOper = Display(f, "dbeNrOper", panDadosCapa, kCodeLeft, y, 80, capa, "NRSEQCAPAOPEBEM");
    lblDtOper =
        LabelAt(f, "lblDtOper", panDadosCapa, "Data Operação", kNameLeft + 16, y, kLabelWidth);
    depDtOper = &Design<TDBDateEditPlus>(f, "depDtOper", panDadosCapa)
                     .Bounds(kNameLeft + 120, y, 100, kEditHeight)
                     .Color(clInfoBk)
                     .Set([capa](TDBDateEditPlus& e) { e.Bind(capa, "DTCAPAOPEBEM"); })
                     .Get();
    y += kRow;
    lblTipoOper = LabelAt(f, "lblTipoOper", panDadosCapa, "Tipo Operação", 8, y, kLabelWidth);
    // The pattern for a code with its name: the code runs from 110 to 165, the lookup button
    // starts at 167 and the name at 190, so 23 pixels are left for the button.
    dbeCdTipoOper =
        Entry(f, "dbeCdTipoOper", panDadosCapa, kCodeLeft, y, 55, capa, "CDTIPOOPERBEM", clInfoBk);
    dbeCdTipoOper->SetMaxLength(6);
    btnPesqTipoOper = LookupButton(f, "btnPesqTipoOper", panDadosCapa, kCodeLeft + 57, y,
                                   dbeCdTipoOper, "Operação", dtsPesqTipoOper);
    dbeNmTipoOper =
        Display(f, "dbeNmTipoOper", panDadosCapa, kNameLeft, y, 320, capa, "NMTIPOOPERBEM");
    // ControlaCampos reads the text of this edit while an operation is being inserted and compares
    // it with the messages for the two kinds. Binding it to another field would leave the screen
    // in the neutral layout and the kind unset.
    dbeIdTipoOper =
        Display(f, "dbeIdTipoOper", panDadosCapa, kNameLeft + 324, y, 170, capa, "IDIDENTCAPAOPER");
    y += kRow;
    lblMotivoOper = LabelAt(f, "lblMotivoOper", panDadosCapa, "Motivo", 8, y, kLabelWidth);
    dbeCdMotivoOper =
        Entry(f, "dbeCdMotivoOper", panDadosCapa, kCodeLeft, y, 55, capa, "CDMOTIVOOPER", clInfoBk);
    dbeCdMotivoOper->SetMaxLength(6);
    btnPesqMotivoOper = LookupButton(f, "btnPesqMotivoOper", panDadosCapa, kCodeLeft + 57, y,
                                     dbeCdMotivoOper, "Motivo Operação", dtsPesqMotivoOper);
    dbeNmMotivoOper =
        Display(f, "dbeNmMotivoOper", panDadosCapa, kNameLeft, y, 320, capa, "NMMOTIVOOPER");
    y += kRow;
    // The operator code is twice as wide, so its button and name sit further right.
    lblOperResp = LabelAt(f, "lblOperResp", panDadosCapa, "Responsável", 8, y, kLabelWidth);
    // The wider code ends at 210, the button starts at 212 and the name at 235. With a width of
    // 275 the name ends at 510, the same right edge as the names above, which start at 190 and are
    // 320 wide.
    dbeCdOperResp = Entry(f, "dbeCdOperResp", panDadosCapa, kCodeLeft, y, 100, capa,
                          "CDOPERESPOPERA", clInfoBk);
    dbeCdOperResp->SetMaxLength(12);
    btnOperResp = LookupButton(f, "btnOperResp", panDadosCapa, kCodeLeft + 102, y, dbeCdOperResp,
                               "Responsável", dtsPesqOperResp);
    dbeNmOperResp =
        Display(f, "dbeNmOperResp", panDadosCapa, kCodeLeft + 125, y, 275, capa, "NMOPERADOR");

    panBem = Area(f, "panBem", scbNovoGrupoBem, 0, 114, 767, 38);
    y = 8;
    lblNrBem = LabelAt(f, "lblNrBem", panBem, "Nr. Bem", 8, y, kLabelWidth);
    // A plain edit without binding, unlike the name beside it, which shows NMBEMATIVO from the
    // header. The typed number reaches the data only through code, and that code has to keep the
    // two in step.
    dbeCdNrBem = &Design<TEdit>(f, "dbeCdNrBem", panBem)
                      .Bounds(kCodeLeft, y, 160, kEditHeight)
                      .Color(clInfoBk)
                      .Set([](TEdit& e) { e.SetMaxLength(30); })
                      .Get();
    btnPesqNrBem = LookupButton(f, "btnPesqNrBem", panBem, kCodeLeft + 162, y, dbeCdNrBem, "Bem",
                                dtsPesqNrBem);
    dbeNmNrBem = Display(f, "dbeNmNrBem", panBem, kCodeLeft + 185, y, 280, capa, "NMBEMATIVO");
    // Read-only rather than disabled, so its text can still be selected and copied, while Tab
    // passes it by. It starts at 581 and ends at 761, just inside the panel's 767.
    edtBemDepreciado = &Design<TEdit>(f, "edtBemDepreciado", panBem)
                            .Bounds(kCodeLeft + 471, y, 180, kEditHeight)
                            .Color(clBtnFace)
                            .TabStop(false)
                            .Set([](TEdit& e) { e.SetReadOnly(true); })
                            .Get();
}

// The form page, below: the operation-data pages.
void TfrmTransfContabil::DescribeOperationPages() {
    TForm& f = *this;
    // At 771 by 350 the control leaves a client area of 761 by 316 for the pages, the values of
    // kPageWidth and kPageHeight. Those constants have to follow any change of size made here.
    pgcDadosOper = &Design<TCustomPageControl98>(f, "pgcDadosOper", tshFormulario)
                        .Bounds(0, 160, 771, 350)
                        .Get();
    // The four pages are created before anything is put on them, since the steps below need them
    // as parents. Their order here is the order of the tabs.
    tshDadosOperacao =
        &Design<TTabSheet>(f, "tshDadosOperacao", pgcDadosOper).Caption("Dados da Operação").Get();
    tshObservacao =
        &Design<TTabSheet>(f, "tshObservacao", pgcDadosOper).Caption("Observação").Get();
    tshEspecificacao =
        &Design<TTabSheet>(f, "tshEspecificacao", pgcDadosOper).Caption("Especificação").Get();
    tshContabilizacao =
        &Design<TTabSheet>(f, "tshContabilizacao", pgcDadosOper).Caption("Contabilização").Get();
    DescribeDataPage();
    DescribeObservationPage();
    DescribeLinePages();
}

// "Dados da Operação": old parameters on the left, new ones on the right, row beside row.
void TfrmTransfContabil::DescribeDataPage() {
    TForm& f = *this;
    TDataSource* item = dtsItCapa;
    TDataSource* capa = dtsPadrao;
    panDadosOper = Area(f, "panDadosOper", tshDadosOperacao, 0, 0, kPageWidth, kPageHeight);
    // The two boxes of 372 start at 4 and 380 and end at 752, within the page's 761. Widening them
    // by more than a few pixels would push the right one over the edge.
    const int boxWidth = 372, boxHeight = kPageHeight - 8;
    grbParamAntigos = Group(f, "grbParamAntigos", panDadosOper, "Parâmetros Antigos do Bem", 4, 4,
                            boxWidth, boxHeight);
    // The rows fall at 20, 47, 74, 101 and 128, which keeps them clear of the inner box that
    // starts at 160.
    int y = 20;
    lblGrupoAnte = LabelAt(f, "lblGrupoAnte", grbParamAntigos, "Grupo", 8, y, 112);
    dbeCdGrupoAnte =
        Display(f, "dbeCdGrupoAnte", grbParamAntigos, 122, y, 55, item, "CDGRUPOITCANTE");
    dbeNmGrupoAnte =
        Display(f, "dbeNmGrupoAnte", grbParamAntigos, 179, y, 180, item, "NMGRUPOANTE");
    y += kRow;
    lblTipoDepAnte = LabelAt(f, "lblTipoDepAnte", grbParamAntigos, "Tipo Depreciação", 8, y, 112);
    dbeCdTipoDepAnte =
        Display(f, "dbeCdTipoDepAnte", grbParamAntigos, 122, y, 55, item, "CDTIPDEPITCANTE");
    dbeNmTipoDepAnte =
        Display(f, "dbeNmTipoDepAnte", grbParamAntigos, 179, y, 180, item, "NMDEPRECANTE");
    y += kRow;
    lblAtualIncentivo =
        LabelAt(f, "lblAtualIncentivo", grbParamAntigos, "Incentivo/Coefic.", 8, y, 112);
    dbeAtualIncentivo =
        Display(f, "dbeAtualIncentivo", grbParamAntigos, 122, y, 80, item, "INCENTANTE");
    dbeAtualCoefic = Display(f, "dbeAtualCoefic", grbParamAntigos, 206, y, 80, item, "COEFANTE");
    y += kRow;
    lblAtualMeses = LabelAt(f, "lblAtualMeses", grbParamAntigos, "Vida Útil (meses)", 8, y, 112);
    // Shows the same field as dbeVdUtilAnt further down. ControlaCampos binds this one for a
    // transfer and the other for a revaluation, and unbinds the one not in use, so the value does
    // not appear twice.
    dbeAtualMeses =
        Display(f, "dbeAtualMeses", grbParamAntigos, 122, y, 55, item, "QTMESDEPITCANTE");
    y += kRow;
    lblAtualTaxaAnual =
        LabelAt(f, "lblAtualTaxaAnual", grbParamAntigos, "Taxa Anual (%)", 8, y, 112);
    dbeAtualTaxaAnual =
        Display(f, "dbeAtualTaxaAnual", grbParamAntigos, 122, y, 80, item, "VRTAXDEPITCANTE");

    // The revaluation's old values, each across from its new value in "Dados para reavaliação".
    const int revalTop = 160, revalHeight = 136;
    GroupBox1 = Group(f, "GroupBox1", grbParamAntigos, "Valores Atuais", 8, revalTop, boxWidth - 16,
                      revalHeight);
    // Skips the first row, which has no old value to show: across from it stands the closing kind
    // in grbReavalia. The remaining rows at 47, 74 and 101 then match the new values one by one.
    y = 20 + kRow;
    lblVdUtilAnt = LabelAt(f, "lblVdUtilAnt", GroupBox1, "Vd.Útil Restante (Meses)", 8, y, 150);
    dbeVdUtilAnt = Display(f, "dbeVdUtilAnt", GroupBox1, 160, y, 60, item, "QTMESDEPITCANTE");
    y += kRow;
    lblVrResAnt = LabelAt(f, "lblVrResAnt", GroupBox1, "Valor Restante", 8, y, 150);
    dbeVrResAnt = Display(f, "dbeVrResAnt", GroupBox1, 160, y, 110, item, "VRFALTADEPANTE");
    y += kRow;
    lblTaxaAnualAnt = LabelAt(f, "lblTaxaAnualAnt", GroupBox1, "Taxa Anual (%)", 8, y, 150);
    dbeTaxaAnualAnt = Display(f, "dbeTaxaAnualAnt", GroupBox1, 160, y, 80, item, "VRTAXDEPITCANTE");

    grpNovoGrupoBem =
        Group(f, "grpNovoGrupoBem", panDadosOper, "Informe os novos parâmetros do bem",
              8 + boxWidth, 4, boxWidth, boxHeight);
    // The panel's offset of 4 and 16 is taken off the positions inside it: an edit at 118 stands
    // at 122 in the group box and a row at 4 stands at 20, the same places as on the left. Moving
    // the panel means correcting both.
    PanTransfCont = Area(f, "PanTransfCont", grpNovoGrupoBem, 4, 16, boxWidth - 8, 140);
    y = 4; // rows line up with the old parameters' rows
    lblNovoGrupo = LabelAt(f, "lblNovoGrupo", PanTransfCont, "Grupo", 4, y, 112);
    // The binding is the one for a transfer. For a revaluation ControlaCampos turns this edit to
    // the old group and disables it, and in the neutral layout it is unbound.
    dbeCdNovoGrupo =
        Entry(f, "dbeCdNovoGrupo", PanTransfCont, 118, y, 55, item, "CDGRUPOITCNOVO", clInfoBk);
    dbeCdNovoGrupo->SetMaxLength(6);
    btnNovoGrupoBem = LookupButton(f, "btnNovoGrupoBem", PanTransfCont, 175, y, dbeCdNovoGrupo,
                                   "Grupo de Bem", dtsPesqGrupoBem);
    dbeNmNovoGruboBem =
        Display(f, "dbeNmNovoGruboBem", PanTransfCont, 198, y, 160, item, "NMGRUPONOVO");
    y += kRow;
    lblNovoTipoDep = LabelAt(f, "lblNovoTipoDep", PanTransfCont, "Tipo Depreciação", 4, y, 112);
    dbeCdTipoDepNovo =
        Entry(f, "dbeCdTipoDepNovo", PanTransfCont, 118, y, 55, item, "CDTIPDEPITCNOVO", clInfoBk);
    dbeCdTipoDepNovo->SetMaxLength(6);
    btnNovoTipoDep = LookupButton(f, "btnNovoTipoDep", PanTransfCont, 175, y, dbeCdTipoDepNovo,
                                  "Tipo Depreciação", dtsPesqTipoDeprec);
    dbeNmTipoDepNovo =
        Display(f, "dbeNmTipoDepNovo", PanTransfCont, 198, y, 160, item, "NMDEPRECNOVO");
    y += kRow;
    lblNovoIncentivo =
        LabelAt(f, "lblNovoIncentivo", PanTransfCont, "Incentivo/Coefic.", 4, y, 112);
    // Display only, because these values depend on the depreciation type. ControlaCampos still
    // changes their fields: INCENTNOVO and COEFNOVO for a transfer, INCENTANTE and COEFANTE for a
    // revaluation.
    dbeNovoIncentivo =
        Display(f, "dbeNovoIncentivo", PanTransfCont, 118, y, 80, item, "INCENTNOVO");
    dbeNovoCoefic = Display(f, "dbeNovoCoefic", PanTransfCont, 202, y, 80, item, "COEFNOVO");
    y += kRow;
    lblNovoMeses = LabelAt(f, "lblNovoMeses", PanTransfCont, "Vida Útil (meses)", 4, y, 112);
    dbeNovoMeses = Display(f, "dbeNovoMeses", PanTransfCont, 118, y, 55, item, "QTMESDEPITCNOVO");
    lblNovoAno = LabelAt(f, "lblNovoAno", PanTransfCont, "", 177, y, 180);
    y += kRow;
    lblNovoTaxaAnual = LabelAt(f, "lblNovoTaxaAnual", PanTransfCont, "Taxa Anual (%)", 4, y, 112);
    dbeNovoTaxaAnual =
        Display(f, "dbeNovoTaxaAnual", PanTransfCont, 118, y, 80, item, "VRTAXDEPITCNOVO");

    // Uses the same top and height as GroupBox1, so old and new values stay on one line as long as
    // both boxes take them from revalTop and revalHeight. A click on this box runs ControlaCampos
    // again.
    grbReavalia = Group(f, "grbReavalia", grpNovoGrupoBem, "Dados para reavaliação", 8, revalTop,
                        boxWidth - 16, revalHeight);
    y = 20;
    lblTpOper = LabelAt(f, "lblTpOper", grbReavalia, "Tipo da Operação", 8, y, 150);
    // Bound to the header, while the rest of the page belongs to the item. ControlaCampos relies
    // on this being the page's combo box: it picks the header's source for a TDBComboBox and the
    // item's for other controls. The list style keeps the operator from typing a text that is not
    // among the two.
    cbbTpOper = &Design<TDBComboBox>(f, "cbbTpOper", grbReavalia)
                     .Bounds(160, y, 110, kEditHeight)
                     .Color(clInfoBk)
                     .Set([capa](TDBComboBox& c) {
                         c.SetStyle(csDropDownList);
                         c.SetItems({"Contábil", "Fiscal"});
                         c.Bind(capa, "IDTIPOFECHAOPER");
                     })
                     .Get();
    y += kRow;
    lblVdUtil = LabelAt(f, "lblVdUtil", grbReavalia, "Vd.Útil Restante (Meses)", 8, y, 150);
    // Can be typed into only in the revaluation layout; the others disable and unbind it. It uses
    // the same field as dbeNovoMeses, so the two must not be open for different values.
    dbeVdUtil = Entry(f, "dbeVdUtil", grbReavalia, 160, y, 60, item, "QTMESDEPITCNOVO");
    dbeVdUtil->SetMaxLength(3);
    y += kRow;
    lblVrRes = LabelAt(f, "lblVrRes", grbReavalia, "Valor Restante", 8, y, 150);
    // ControlaCampos switches this edit on and off and recolours it but never rebinds it, so the
    // field named here holds for all layouts.
    dbeVrRes = Entry(f, "dbeVrRes", grbReavalia, 160, y, 110, item, "VRFALTADEPNOVO");
    y += kRow;
    lblTaxaAnual = LabelAt(f, "lblTaxaAnual", grbReavalia, "Taxa Anual (%)", 8, y, 150);
    dbeTaxaAnual = Display(f, "dbeTaxaAnual", grbReavalia, 160, y, 80, item, "VRTAXDEPITCNOVO");
}

// "Observação": the asset's figures in two columns, then the observation text.
void TfrmTransfContabil::DescribeObservationPage() {
    TForm& f = *this;
    TDataSource* item = dtsItCapa;
    panObservacao = Area(f, "panObservacao", tshObservacao, 0, 0, kPageWidth, kPageHeight);
    // Values run from 160 to 270, the right-hand labels from 290 to 460 and the dates from 462 to
    // 562. Three rows use both columns; the fourth has a value on the left only.
    const int valueLeft = 160, dateLabelLeft = 290, dateLeft = 462;
    int y = 8;
    lblVrAquisicao = LabelAt(f, "lblVrAquisicao", panObservacao, "Vr. Aquisição", 8, y, 150);
    dbeVrAquisicao =
        Display(f, "dbeVrAquisicao", panObservacao, valueLeft, y, 110, item, "VRAQUIBEMATIVO");
    lblDtIniDepreciacao = LabelAt(f, "lblDtIniDepreciacao", panObservacao, "Início Depreciação",
                                  dateLabelLeft, y, 170);
    dbeDtIniDepreciacao =
        Display(f, "dbeDtIniDepreciacao", panObservacao, dateLeft, y, 100, item, "DTINIDEPRECBEM");
    y += kRow;
    lblVrDepreciado = LabelAt(f, "lblVrDepreciado", panObservacao, "Vr. Depreciado", 8, y, 150);
    dbeVrDepreciado =
        Display(f, "dbeVrDepreciado", panObservacao, valueLeft, y, 110, item, "VRJADEPBEMATIVO");
    lblDtUltDepreciacao = LabelAt(f, "lblDtUltDepreciacao", panObservacao, "Ùltima Depreciação",
                                  dateLabelLeft, y, 170);
    dbeDtUltDepreciacao =
        Display(f, "dbeDtUltDepreciacao", panObservacao, dateLeft, y, 100, item, "DTULTDEPBEM");
    y += kRow;
    lblVrUltDepreciacao =
        LabelAt(f, "lblVrUltDepreciacao", panObservacao, "Vr. Ultima Depreciação", 8, y, 150);
    dbeVrUltDepreciacao =
        Display(f, "dbeVrUltDepreciacao", panObservacao, valueLeft, y, 110, item, "VRULTDEPBEM");
    lblDtFinDepreciacao = LabelAt(f, "lblDtFinDepreciacao", panObservacao,
                                  "Final Previsto Depreciação", dateLabelLeft, y, 170);
    dbeDtFinDepreciacao =
        Display(f, "dbeDtFinDepreciacao", panObservacao, dateLeft, y, 100, item, "DTFINDEPBEM");
    y += kRow;
    lblVrADepreciar = LabelAt(f, "lblVrADepreciar", panObservacao, "Vr. à Depreciar", 8, y, 150);
    dbeVrADepreciar =
        Display(f, "dbeVrADepreciar", panObservacao, valueLeft, y, 110, item, "VRFALTADEPBEM");
    // The 4 extra pixels set the text apart from the figures. Starting at 8, four rows bring y to
    // 120 for the caption.
    y += kRow + 4;
    lblObsOper = &Design<TLabel>(f, "lblObsOper", panObservacao)
                      .Bounds(8, y, 150, kLabelHeight)
                      .Caption("Observação")
                      .Get();
    // Takes the rest of the page: with y at 120 it starts at 136 and is 172 high, ending at 308,
    // which leaves 8 pixels at the bottom as at the sides. Adding a row of figures above shrinks
    // it by itself.
    dbmObsOper = &Design<TDBMemo>(f, "dbmObsOper", panObservacao)
                      .Bounds(8, y + 16, kPageWidth - 16, kPageHeight - y - 24)
                      .Color(clWindow)
                      .Set([item](TDBMemo& m) {
                          // The limit applies to typing and has to agree with what the field can
                          // hold, as a longer text would only fail later, when it is stored.
                          m.SetMaxLength(2000);
                          m.Bind(item, "DSOBSITCAPAOPER");
                      })
                      .Get();
}

// "Especificação" and "Contabilização": one grid each in its group box.
void TfrmTransfContabil::DescribeLinePages() {
    TForm& f = *this;
    // LinesGrid fills in the panel and the group box members as well as returning the grid, so all
    // three are set by this one call.
    dbgEspecificacao = LinesGrid(f, tshEspecificacao, "panEspecificacao", panEspecificacao,
                                 "grbEspecificacao", grbEspecificacao, "Especificações da Operação",
                                 "dbgEspecificacao", kPageWidth, kPageHeight, dtsEspecOperaBem);
    AddColumn(*dbgEspecificacao, "CDESPECIFICABEM", 195);
    // Only the specification offers a lookup button. The other two columns are set to no button
    // explicitly, so that none appears by default.
    dbgEspecificacao->Columns(0).ButtonStyle = cbsEllipsis;
    AddColumn(*dbgEspecificacao, "IDESPECIFICABEM", 111);
    dbgEspecificacao->Columns(1).ButtonStyle = cbsNone;
    AddColumn(*dbgEspecificacao, "VALOR", 206);
    dbgEspecificacao->Columns(2).ButtonStyle = cbsNone;

    // The columns set below take up 692 of the grid's 737 pixels, so they fit without scrolling
    // sideways.
    dbgContabilizacao =
        LinesGrid(f, tshContabilizacao, "panContabilizacao", panContabilizacao, "grbContabilizacao",
                  grbContabilizacao, "Contabilização da Operação", "dbgContabilizacao", kPageWidth,
                  kPageHeight, dtsCtblCapaOpe);
    // Unavailable until the enabling rules open the entries of a processed operation.
    dbgContabilizacao->SetEnabled(false);
    AddColumn(*dbgContabilizacao, "NRSEQCTBLITCAPA", 67);
    AddColumn(*dbgContabilizacao, "IDTIPOOPERCONT", 102);
    // A picked text reaches the field through its OnSetText, which turns it into C or D with
    // kSides. The words here therefore have to be ones that handler recognises, or the pick would
    // leave the side unchanged.
    dbgContabilizacao->Columns(1).PickList = {"Crédito", "Débito"};
    AddColumn(*dbgContabilizacao, "CDCONTCTBL", 196);
    // The button in this column and the one in the history column end in
    // dbgContabilizacaoEditButtonClick, which tells them apart by field name and not by index.
    dbgContabilizacao->Columns(2).ButtonStyle = cbsEllipsis;
    AddColumn(*dbgContabilizacao, "VRCONTCTBLITC", 105);
    // The title is set to the right so that it stands over the figures, the usual alignment for
    // amounts.
    dbgContabilizacao->Columns(3).Title.Alignment = taRightJustify;
    AddColumn(*dbgContabilizacao, "CDHISTPADR", 222);
    dbgContabilizacao->Columns(4).ButtonStyle = cbsEllipsis;
}
