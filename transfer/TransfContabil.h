#pragma once
/// The accounting-transfer screen `TfrmTransfContabil`: the operations of a company and period,
/// their header and item, especificação lines, accounting entries and processing commands.
///
/// The control tree and the non-visual parts are the screen's form description
/// (TransfContabilForm.cpp, TransfContabilData.cpp); this class adds its handlers, one source
/// file per concern, in the sections below.

#include "library/ADOIBQuery.h"
#include "library/Controls.h"
#include "library/PadraoGrid.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/Paper.h"
#include "platform/net/NetConnection.h"
#include "server/TransferContabilServer.h"
#include "transfer/OperationCommands.h"

#include <functional>
#include <string>
#include <vector>

namespace zep::transfer {
struct TCodeCheck;
}

/// The screen's SQL query component. One alias, so the screen switches query kinds in one line.
using TTransfQuery = TADOIBQuery;

/// The accounting-transfer screen (unit `Cli_zep00700`), an MDI child of the shell's main window.
class TfrmTransfContabil : public TfrmPadraoGrid {
public:
    /// Builds the form description and runs the create handling (FormCreate), which connects
    /// to the application server. An error on the way propagates and no screen exists.
    TfrmTransfContabil();

    /// How the screen's connection reaches the server: TCP unless set. The one-process demo and
    /// the tests hand in their own transports; the setting applies to screens created later.
    static void SetTransportFactory(plat::TTransportFactory factory);

    // ---- company and period (top of the screen)
    plat::TPanel* panEmpresa = nullptr;
    plat::TLabel* lblEmpresa = nullptr;
    plat::TMaskEdit* medCdEmpresa = nullptr;
    TBtnPesquisa* btpEmpresa = nullptr;
    plat::TEdit* edtNmEmpresa = nullptr;
    plat::TLabel* lblPeriodo = nullptr;
    TDateEditPlus* depDtInicial = nullptr;
    plat::TLabel* lblA = nullptr;
    TDateEditPlus* depDtFinal = nullptr;

    // ---- commands of the screen (in the base screen's command bar) and their menu items
    TButtonFlat* sbtCarregarEspec = nullptr;
    TButtonFlat* sbtProcessar = nullptr;
    TButtonFlat* sbtCancelaTrans = nullptr;
    TButtonFlat* sbtContabilizar = nullptr;
    TButtonFlat* sbtCancelaConta = nullptr;
    TButtonFlat* sbtCadAut = nullptr;
    plat::TMenuItem* mnuCarregarEspec = nullptr;
    plat::TMenuItem* mnuProcessar = nullptr;
    plat::TMenuItem* mnuCancelaTrans = nullptr;
    plat::TMenuItem* mnuContabilizar = nullptr;
    plat::TMenuItem* mnuCancelaConta = nullptr;
    plat::TMenuItem* mnuCadAut = nullptr;
    /// "Arquivo": the period's register and the projection of the depreciation (F9).
    plat::TMenuItem* mnuArquivo = nullptr;
    plat::TMenuItem* mnuRelatorio = nullptr;
    plat::TMenuItem* mnuProjecao = nullptr;
    /// The list's context menu: the register and the projection again, and the four processing
    /// commands over the selected rows.
    plat::TPopupMenu* pmLista = nullptr;
    plat::TMenuItem* mnuProcessarSel = nullptr;
    plat::TMenuItem* mnuContabilizarSel = nullptr;
    plat::TMenuItem* mnuCancelaContaSel = nullptr;
    plat::TMenuItem* mnuCancelaTransSel = nullptr;

    // ---- form page: header and asset
    plat::TScrollBox* scbNovoGrupoBem = nullptr;
    plat::TPanel* panDadosCapa = nullptr;
    plat::TLabel* lblNrOper = nullptr;
    plat::TDBEdit* dbeNrOper = nullptr;
    plat::TLabel* lblDtOper = nullptr;
    TDBDateEditPlus* depDtOper = nullptr;
    plat::TLabel* lblTipoOper = nullptr;
    plat::TDBEdit* dbeCdTipoOper = nullptr;
    TBtnPesquisa* btnPesqTipoOper = nullptr;
    plat::TDBEdit* dbeNmTipoOper = nullptr;
    plat::TDBEdit* dbeIdTipoOper = nullptr;
    plat::TLabel* lblMotivoOper = nullptr;
    plat::TDBEdit* dbeCdMotivoOper = nullptr;
    TBtnPesquisa* btnPesqMotivoOper = nullptr;
    plat::TDBEdit* dbeNmMotivoOper = nullptr;
    plat::TLabel* lblOperResp = nullptr;
    plat::TDBEdit* dbeCdOperResp = nullptr;
    TBtnPesquisa* btnOperResp = nullptr;
    plat::TDBEdit* dbeNmOperResp = nullptr;
    plat::TPanel* panBem = nullptr;
    plat::TLabel* lblNrBem = nullptr;
    /// The patrimony code: a plain edit, not bound (the item stores the internal code).
    plat::TEdit* dbeCdNrBem = nullptr;
    TBtnPesquisa* btnPesqNrBem = nullptr;
    plat::TDBEdit* dbeNmNrBem = nullptr;
    plat::TEdit* edtBemDepreciado = nullptr;

    // ---- form page: operation data pages
    TCustomPageControl98* pgcDadosOper;
    plat::TTabSheet* tshDadosOperacao = nullptr;
    plat::TTabSheet* tshObservacao = nullptr;
    plat::TTabSheet* tshEspecificacao = nullptr;
    plat::TTabSheet* tshContabilizacao = nullptr;

    // "Dados da Operação": the asset's old parameters beside the new ones
    plat::TPanel* panDadosOper = nullptr;
    plat::TGroupBox* grbParamAntigos = nullptr;
    plat::TLabel* lblGrupoAnte = nullptr;
    plat::TDBEdit* dbeCdGrupoAnte = nullptr;
    plat::TDBEdit* dbeNmGrupoAnte = nullptr;
    plat::TLabel* lblTipoDepAnte = nullptr;
    plat::TDBEdit* dbeCdTipoDepAnte = nullptr;
    plat::TDBEdit* dbeNmTipoDepAnte = nullptr;
    plat::TLabel* lblAtualIncentivo = nullptr;
    plat::TDBEdit* dbeAtualIncentivo = nullptr;
    plat::TDBEdit* dbeAtualCoefic = nullptr;
    plat::TLabel* lblAtualMeses = nullptr;
    plat::TDBEdit* dbeAtualMeses = nullptr;
    plat::TLabel* lblAtualTaxaAnual = nullptr;
    plat::TDBEdit* dbeAtualTaxaAnual = nullptr;
    plat::TGroupBox* GroupBox1 = nullptr;
    plat::TLabel* lblVdUtilAnt = nullptr;
    plat::TDBEdit* dbeVdUtilAnt = nullptr;
    plat::TLabel* lblVrResAnt = nullptr;
    plat::TDBEdit* dbeVrResAnt = nullptr;
    plat::TLabel* lblTaxaAnualAnt = nullptr;
    plat::TDBEdit* dbeTaxaAnualAnt = nullptr;
    plat::TGroupBox* grpNovoGrupoBem = nullptr;
    plat::TPanel* PanTransfCont = nullptr;
    plat::TLabel* lblNovoGrupo = nullptr;
    plat::TDBEdit* dbeCdNovoGrupo = nullptr;
    TBtnPesquisa* btnNovoGrupoBem = nullptr;
    plat::TDBEdit* dbeNmNovoGruboBem = nullptr;
    plat::TLabel* lblNovoTipoDep = nullptr;
    plat::TDBEdit* dbeCdTipoDepNovo = nullptr;
    TBtnPesquisa* btnNovoTipoDep = nullptr;
    plat::TDBEdit* dbeNmTipoDepNovo = nullptr;
    plat::TLabel* lblNovoIncentivo = nullptr;
    plat::TDBEdit* dbeNovoIncentivo = nullptr;
    plat::TDBEdit* dbeNovoCoefic = nullptr;
    plat::TLabel* lblNovoMeses = nullptr;
    plat::TDBEdit* dbeNovoMeses = nullptr;
    plat::TLabel* lblNovoAno = nullptr;
    plat::TLabel* lblNovoTaxaAnual = nullptr;
    plat::TDBEdit* dbeNovoTaxaAnual = nullptr;
    plat::TGroupBox* grbReavalia = nullptr;
    plat::TLabel* lblTpOper = nullptr;
    plat::TDBComboBox* cbbTpOper = nullptr;
    plat::TLabel* lblVdUtil = nullptr;
    plat::TDBEdit* dbeVdUtil = nullptr;
    plat::TLabel* lblVrRes = nullptr;
    plat::TDBEdit* dbeVrRes = nullptr;
    plat::TLabel* lblTaxaAnual = nullptr;
    plat::TDBEdit* dbeTaxaAnual = nullptr;

    // "Observação": the asset's figures and the observation text
    plat::TPanel* panObservacao = nullptr;
    plat::TLabel* lblVrAquisicao = nullptr;
    plat::TDBEdit* dbeVrAquisicao = nullptr;
    plat::TLabel* lblDtIniDepreciacao = nullptr;
    plat::TDBEdit* dbeDtIniDepreciacao = nullptr;
    plat::TLabel* lblVrDepreciado = nullptr;
    plat::TDBEdit* dbeVrDepreciado = nullptr;
    plat::TLabel* lblDtUltDepreciacao = nullptr;
    plat::TDBEdit* dbeDtUltDepreciacao = nullptr;
    plat::TLabel* lblVrUltDepreciacao = nullptr;
    plat::TDBEdit* dbeVrUltDepreciacao = nullptr;
    plat::TLabel* lblDtFinDepreciacao = nullptr;
    plat::TDBEdit* dbeDtFinDepreciacao = nullptr;
    plat::TLabel* lblVrADepreciar = nullptr;
    plat::TDBEdit* dbeVrADepreciar = nullptr;
    plat::TLabel* lblObsOper = nullptr;
    plat::TDBMemo* dbmObsOper = nullptr;

    // "Especificação" and "Contabilização"
    plat::TPanel* panEspecificacao = nullptr;
    plat::TGroupBox* grbEspecificacao = nullptr;
    plat::TDBGrid* dbgEspecificacao = nullptr;
    plat::TPanel* panContabilizacao = nullptr;
    plat::TGroupBox* grbContabilizacao = nullptr;
    plat::TDBGrid* dbgContabilizacao = nullptr;

    // ---- connection
    plat::TNetConnection* netTransferContabil = nullptr;

    // ---- records of the operation
    plat::TClientDataSet* cdsTransferContabil = nullptr;
    plat::TClientDataSet* cdsItCapa = nullptr;
    plat::TDataSource* dtsItCapa = nullptr;
    plat::TClientDataSet* cdsCdpatriBem = nullptr;
    plat::TDataSource* dtsCdpatriBem = nullptr;

    // ---- company, header and asset lookups and checks
    TTransfQuery* qryEmpresa = nullptr;
    plat::TDataSource* dtsEmpresa = nullptr;
    plat::TClientDataSet* qryPesqTipoOper = nullptr;
    plat::TDataSource* dtsPesqTipoOper = nullptr;
    plat::TClientDataSet* qryVdTipoOper = nullptr;
    TTransfQuery* qryPesqMotivoOper = nullptr;
    plat::TDataSource* dtsPesqMotivoOper = nullptr;
    TTransfQuery* qryVdMotivoOper = nullptr;
    TTransfQuery* qryPesqOperResp = nullptr;
    plat::TDataSource* dtsPesqOperResp = nullptr;
    TTransfQuery* qryVdOperResp = nullptr;
    plat::TClientDataSet* qryPesqNrBem = nullptr;
    plat::TDataSource* dtsPesqNrBem = nullptr;
    plat::TClientDataSet* cdsDeprBemAtivo = nullptr;
    plat::TClientDataSet* cdsFaltDep = nullptr;
    TTransfQuery* qryPesqGrupoBem = nullptr;
    plat::TDataSource* dtsPesqGrupoBem = nullptr;
    TTransfQuery* qryVdGrupoBem = nullptr;
    TTransfQuery* qryPesqTipoDeprec = nullptr;
    plat::TDataSource* dtsPesqTipoDeprec = nullptr;
    TTransfQuery* qryVdTipoDeprec = nullptr;
    plat::TClientDataSet* cdsRetornaVal = nullptr;

    // ---- especificação lines
    plat::TClientDataSet* cdsEspecOperaBem = nullptr;
    plat::TDataSource* dtsEspecOperaBem = nullptr;
    plat::TClientDataSet* cdsVdEspec = nullptr;
    TTransfQuery* qryEspecOperBem = nullptr;
    plat::TDataSource* dtsEspecificacao = nullptr;

    // ---- accounting entries
    plat::TClientDataSet* cdsCtblCapaOpe = nullptr;
    plat::TDataSource* dtsCtblCapaOpe = nullptr;
    plat::TClientDataSet* cdsContCtbl = nullptr;
    plat::TDataSource* dtsContCtbl = nullptr;
    plat::TClientDataSet* cdsHistPadr = nullptr;
    plat::TDataSource* dtsHistPadr = nullptr;
    plat::TClientDataSet* cdsVdContCtbl = nullptr;
    plat::TClientDataSet* cdsVdHistPadr = nullptr;
    plat::TClientDataSet* cdsVdNrSeqCtbl = nullptr;

    // ---- processing replies
    plat::TClientDataSet* cdsBloqNDepr = nullptr;
    plat::TClientDataSet* cdsVerificaLote = nullptr;

    // Handlers and checks by concern, in the order the screen is built. Each concern is one
    // source file TransfContabil<Concern>.cpp with one Hook<Concern>() that connects its
    // handlers; the constructor calls the hooks in this order.

    // ==== the screen: creation, connection, close (TransfContabil.cpp)

    /// Base create handling, first enabling, connect, list page and "Dados da Operação" in
    /// front, the account mask of the entries, and the default period (today - 30 to today).
    void FormCreate(plat::TControl& sender) override;
    /// Disconnects, clears the created flag, runs the base close handling and releases the
    /// screen (it is destroyed once the queued work has run).
    void FormClose(plat::TForm& sender, plat::TCloseAction& action) override;
    /// Activation of the screen: nothing to do.
    void FormActivate(plat::TControl& sender);
    /// Host and port from the login values, and the login's session, at every connect.
    void netTransferContabilBeforeConnect(plat::TNetConnection& sender);
    /// Opens the batch registration screen through the package's hook (Cli_zep00700::CriaCadAuto).
    void sbtCadAutClick(plat::TControl& sender);
    /// Detaches the edits' change handlers first: the base's teardown of the data sources
    /// refreshes the date edit, which would otherwise run its handler on a screen half gone.
    ~TfrmTransfContabil() override;

private:
    /// The typed remote calls over the screen's connection.
    zep::TTransferContabilServer Server() const;
    /// The company code as the selection panel holds it.
    std::string Empresa() const;
    /// True while the header, or the item, is being edited or inserted.
    bool HeaderEditing() const;
    bool ItemEditing() const;
    /// Puts the header, then the item, into edit state where they browse (a lookup choice on
    /// an operation that is not being edited yet).
    void EditHeaderAndItem();
    /// Fails a check: focus, catalogue text, end of the action.
    [[noreturn]] void Refuse(plat::TWinControl* focus, const char* key);
    /// Fails a check of "Dados da Operação": that page in front, focus, catalogue text.
    [[noreturn]] void RefuseOnDataPage(plat::TWinControl* focus, const char* key);
    /// The refusal of a code check at a control, for zep::transfer::CheckCode.
    std::function<void(const char*)> RefuseAt(plat::TWinControl* focus);
    std::function<void(const char*)> RefuseOnDataPageAt(plat::TWinControl* focus);
    /// The code check of an edit: the edit's text is the code, and a refusal focuses the edit
    /// unless the check says otherwise. True when a code was asked for and accepted.
    bool CheckEdit(plat::TCustomEdit& edit, zep::transfer::TCodeCheck check, bool required);

public:
    // ==== company and period, the operation list (TransfContabilList.cpp)

    /// Entering the company or a period field discards the loaded list: list page in front,
    /// list closed, the form and line pages disabled.
    void medCdEmpresaEnter(plat::TControl& sender);
    /// As medCdEmpresaEnter.
    void depDtInicialEnter(plat::TControl& sender);
    /// As medCdEmpresaEnter.
    void depDtFinalEnter(plat::TControl& sender);
    /// Digits and backspace only.
    void medCdEmpresaKeyPress(plat::TControl& sender, char32_t& key);
    /// Clears the company's name: it belongs to the code checked last.
    void medCdEmpresaChange(plat::TControl& sender);
    /// Checks the company (Vd_Empresa).
    void medCdEmpresaExit(plat::TControl& sender);
    /// The date edits' own date check.
    void depDtInicialExit(plat::TControl& sender);
    /// As depDtInicialExit.
    void depDtFinalExit(plat::TControl& sender);
    /// Offers every company.
    void btpEmpresaBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen company's code and name.
    void btpEmpresaAfterPesq(TBtnPesquisa& sender);
    /// Loads the operation list of the company and period, then checks the period.
    void panEmpresaExit(plat::TControl& sender);
    /// Loads the current operation's item, patrimony code and the open page's lines.
    void cdsTransferContabilAfterScroll(plat::TDataSet& dataSet);
    /// Written-off operations in the inactive-caption colour, the selection highlighted.
    void dbgPadraoDrawColumnCell(plat::TDBGrid& sender, const plat::TRect& rect, int dataCol,
                                 plat::TColumn& column, plat::TGridDrawState state);
    /// Reloads the list, keeping the current operation.
    void pgcPadraoChange(plat::TControl& sender);
    /// Reloads the list and the open page's lines, keeping the current operation.
    void sbtVerificarClick(plat::TControl& sender) override;
    /// The search dialog on the open page's lines, or on the list.
    void sbtProcurarClick(plat::TControl& sender) override;
    /// On the form's data page: a new operation (header and item in insert state, dated today).
    void sbtIncluirClick(plat::TControl& sender) override;
    /// The depreciated-state text from the item's value still to depreciate.
    void tshFormularioEnter(plat::TControl& sender);
    /// The company must be given and registered; shows its name.
    void Vd_Empresa();
    /// Both period dates or neither, the start not after the end.
    void Vd_DtPeriodo();

private:
    void HookList();
    /// The list load shared by the page change and the verify command: list, item, locate the
    /// remembered operation, patrimony code.
    void ReloadKeeping(const std::string& operation);
    /// The item of an operation.
    void LoadItem(const std::string& operation);
    /// The current operation's patrimony code, into the asset edit.
    void LoadPatrimony();
    /// The status line: how many operations the list holds ("Nenhuma operação no período" for
    /// none), nothing while no list is loaded.
    void ShowListCount();
    /// Especificação lines or accounting entries of the current operation, for the open page.
    void LoadOpenPageLines();
    /// The accounting entries of the current operation.
    void LoadEntries();

public:
    // ==== the asset (TransfContabilAsset.cpp)

    /// Asks the server for every asset of the company.
    void btnPesqNrBemBeforePesq(TBtnPesquisa& sender);
    /// Shows the chosen asset's code and name; its figures follow on leaving the edit.
    void btnPesqNrBemAfterPesq(TBtnPesquisa& sender);
    /// Any change of the patrimony code clears everything taken from the previous asset.
    void dbeCdNrBemChange(plat::TControl& sender);
    /// Checks the asset while editing and fetches its depreciation counters.
    void dbeCdNrBemExit(plat::TControl& sender);
    /// The typed patrimony code must name an asset of the company; its figures fill the item.
    void Vd_NrBem(bool required);
    /// The asset's remaining values of the operation's closing kind into the item.
    void preenche_campos();

private:
    void HookAsset();
    /// An accepted asset's name, internal code and figures into the item and its edits.
    void TakeAsset(const plat::TDataSet& asset);
    /// What a negative value still to depreciate does to the depreciated-state text.
    enum class TNegativeRemainder { Empties, Keeps };
    /// The depreciated-state text and colour from the value still to depreciate.
    void ShowDepreciatedState(double remaining, TNegativeRemainder negative);

public:
    // ==== header fields: operation type, motive, responsible, date (TransfContabilHeader.cpp)

    /// Digits and backspace only, for every code edit of the header and of the item.
    void dbeCdTipoOperKeyPress(plat::TControl& sender, char32_t& key);
    /// Asks the server for the company's operation types.
    void btnPesqTipoOperBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen type's code, name and identification, then lays out its fields.
    void btnPesqTipoOperAfterPesq(TBtnPesquisa& sender);
    /// Reads the motives of the company and the type in the type edit.
    void btnPesqMotivoOperBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen motive's code and name.
    void btnPesqMotivoOperAfterPesq(TBtnPesquisa& sender);
    /// Reads every operator.
    void btnOperRespBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen operator's code and name.
    void btnOperRespAfterPesq(TBtnPesquisa& sender);
    /// Checks the type while editing; lays out the fields in every state.
    void dbeCdTipoOperExit(plat::TControl& sender);
    /// Checks the motive while editing.
    void dbeCdMotivoOperExit(plat::TControl& sender);
    /// Checks the responsible while editing.
    void dbeCdOperRespExit(plat::TControl& sender);
    /// A new type clears its name and identification and the motive with its name.
    void dbeCdTipoOperChange(plat::TControl& sender);
    /// A new motive clears its name; an altered operation stores its item too.
    void dbeCdMotivoOperChange(plat::TControl& sender);
    /// A new responsible clears its name; an altered operation stores its item too.
    void dbeCdOperRespChange(plat::TControl& sender);
    /// The date edit's own date check.
    void depDtOperExit(plat::TControl& sender);
    /// A new date on an altered operation stores its item too.
    void depDtOperChange(plat::TControl& sender);
    /// The operation type, asked of the server; its identification decides the kind.
    /// `required` (before a post) makes an empty code an error; on leaving the field it passes.
    void Vd_CdTipoOper(bool required);
    /// The motive of the company and operation type.
    void Vd_CdMotivoOper(bool required);
    /// The responsible operator.
    void Vd_CdOper(bool required);
    /// The operation date against the chosen asset's depreciation dates.
    void Vd_DtOper();

private:
    void HookHeader();
    /// The operation kind's display text of a type class.
    std::string IdentificationTextOf(const std::string& typeClass) const;

public:
    // ==== the transfer item (TransfContabilItem.cpp)

    /// Reads the company's depreciating groups.
    void btnNovoGrupoBemBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen group's code and name into the item.
    void btnNovoGrupoBemAfterPesq(TBtnPesquisa& sender);
    /// Reads the company's depreciation types.
    void btnNovoTipoDepBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen type's code, name, incentive and coefficient into the item.
    void btnNovoTipoDepAfterPesq(TBtnPesquisa& sender);
    /// A new group clears its name, the calculated life and rate, and the life text.
    void dbeCdNovoGrupoChange(plat::TControl& sender);
    /// A new type clears its name, incentive and coefficient.
    void dbeCdTipoDepNovoChange(plat::TControl& sender);
    /// Checks the group while editing and shows the life text.
    void dbeCdNovoGrupoExit(plat::TControl& sender);
    /// With both codes given: checks the type and recalculates the rate.
    void dbeCdTipoDepNovoExit(plat::TControl& sender);
    /// Draws the new item's number from the server.
    void cdsItCapaAfterInsert(plat::TDataSet& dataSet);
    /// Stamps company, operation, quantities and operator; rechecks the type and the rate.
    void cdsItCapaBeforePost(plat::TDataSet& dataSet);
    /// The life text of the item shown; empty while a new item is entered.
    void cdsItCapaAfterScroll(plat::TDataSet& dataSet);
    /// The new group: a depreciating group of the company whose life exceeds the months already
    /// depreciated.
    void Vd_CdGrupoBem(bool required);
    /// The new depreciation type of the company.
    void Vd_TipoDeprec(bool required);
    /// The new useful life as years and months beside the months field (the flag is unused).
    void vd_VidaUt(bool unused = false);

private:
    void HookItem();

public:
    // ==== the rate and the revaluation box (TransfContabilRates.cpp)

    /// The item's new rate (and a transfer's new months): asked of the server for a transfer,
    /// derived from the remaining life for a revaluation. Only while the item is edited.
    void CalculaTaxa();
    /// The revaluation's closing kind, remaining life and remaining value must be given and
    /// must not exceed the asset's old figures.
    void Vd_Campos_Reavaliacao();
    /// Choosing a closing kind starts editing header and item.
    void cbbTpOperClick(plat::TControl& sender);
    /// "C"/"c" and "F"/"f" choose the closing kind; every other key is discarded.
    void cbbTpOperKeyPress(plat::TControl& sender, char32_t& key);
    /// The asset's counters and the old figures of the chosen closing kind.
    void cbbTpOperExit(plat::TControl& sender);
    /// Digits and backspace only.
    void dbeVdUtilKeyPress(plat::TControl& sender, char32_t& key);
    /// Digits, backspace and one decimal separator ("," or ".").
    void dbeVrResKeyPress(plat::TControl& sender, char32_t& key);

private:
    void HookRates();

public:
    // ==== field control by operation kind (TransfContabilFields.cpp)

    /// Shows the transfer, the revaluation or the neutral fields by the operation kind: while
    /// inserting, the kind of the type chosen, which it also records in StSetTipo.
    void ControlaCampos();
    /// Applies the field control.
    void grbReavaliaClick(plat::TControl& sender);

private:
    void HookFields();

public:
    // ==== command and field enabling (TransfContabilEnabling.cpp)

    /// Recomputes which commands, menu items, pages and input areas are enabled, from the
    /// list's state, the page shown and the current operation, then applies the field control.
    void HabilitaBotao();
    /// Enables or disables the container's direct children, except display-only edits (those
    /// in the button-face colour), which keep their state.
    void SetChildEnabledNovo(plat::TWinControl& container, bool enabled);
    /// A change of the observation while the item edits puts the header into edit as well.
    void dbmObsOperChange(plat::TControl& sender);
    void dtsPadraoStateChange(plat::TDataSource& sender) override;
    void dtsItCapaStateChange(plat::TDataSource& sender);
    void dtsEspecOperaBemStateChange(plat::TDataSource& sender);
    void dtsCtblCapaOpeStateChange(plat::TDataSource& sender);
    void pgcDadosOperEnter(plat::TControl& sender);
    void dbgEspecificacaoEnter(plat::TControl& sender);
    void dbgContabilizacaoEnter(plat::TControl& sender);
    void scbNovoGrupoBemExit(plat::TControl& sender);
    /// Enabling, the lines of the page now in front, then the field control.
    void pgcDadosOperChange(plat::TControl& sender);

private:
    void HookEnabling();
    /// What the enabling steps read, taken afresh at every evaluation.
    struct TEnablingInputs;
    TEnablingInputs ReadEnablingInputs() const;
    /// Step 1: the commands from the operation list.
    void EnableFromList(TEnablingInputs& in);
    /// Step 2: on a line page, the commands for its own lines (they overwrite step 1's).
    void EnableForLinePage(TEnablingInputs& in);
    /// Step 3: the menu items follow their buttons.
    void EnableMenuItems();
    /// Step 4: input areas and pages.
    void EnableAreasAndPages(const TEnablingInputs& in);

public:
    // ==== the header's life cycle: post, confirm, cancel, delete (TransfContabilLifeCycle.cpp)

    /// The transfer existence check the confirm asks (new group, asset, company): true when a
    /// transfer of the asset to the group is already registered. The batch unit supplies it,
    /// since it sits above this one; without it a confirm outside "Especificação" stops.
    using TExisteItemCheck = std::function<bool(
        const std::string& newGroup, const std::string& asset, const std::string& company)>;
    static void SetExisteItemCheck(TExisteItemCheck check);

    /// Every check of the header in order, the rate, then the stamps; a new operation draws
    /// its number last, so a refused post draws none.
    void cdsTransferContabilBeforePost(plat::TDataSet& dataSet);
    /// The existence check, the pending posts, then header and item in one SetTransContabil;
    /// the change logs are merged only after the server accepted them.
    void sbtConfirmarClick(plat::TControl& sender) override;
    /// Discards, after the question, the pending changes of header and item (also those a
    /// refused store left unsent) and of the open page's line.
    void sbtCancelarClick(plat::TControl& sender) override;
    /// The current operation (item and header in one SetTransContabil), or the open page's
    /// current line.
    void sbtExcluirClick(plat::TControl& sender) override;

private:
    void HookLifeCycle();
    /// True while a change log of header or item holds changes the server has not accepted
    /// (a refused store): they can then only be sent again or discarded.
    bool HasUnsentChanges() const;
    /// Header and item changes in one SetTransContabil, under the busy indication; the logs
    /// are merged only after success.
    void StoreHeaderAndItem(std::string headerPacket, std::string itemPacket);
    /// The item packet of a delete the server refused: the item was reloaded for the next
    /// operation meanwhile, so its deletion is kept here to be sent again.
    std::string unsentItemPacket_;

public:
    // ==== especificação lines (TransfContabilCharacteristicLines.cpp)

    /// Asks the server to load the item's lines for the operation type, reads them back on
    /// the especificação page, and says so.
    void sbtCarregarEspecClick(plat::TControl& sender);
    /// The line's especificação code, asked of the server; one row completes name and kind.
    void Vd_Especificacao(bool required);
    /// The grid's editing for the selected column and the line's state.
    void habilitaCampoEspec();
    /// The value column's edit mask for the current line's kind.
    void AplicaMascaraEspec();
    /// The code, the value of the line's kind, then the stamps.
    void cdsEspecOperaBemBeforePost(plat::TDataSet& dataSet);
    /// Sends the line's change set, then switches typing off until a cell is chosen again.
    void cdsEspecOperaBemAfterPost(plat::TDataSet& dataSet);
    /// Sends the deletion's change set.
    void cdsEspecOperaBemAfterDelete(plat::TDataSet& dataSet);
    void cdsEspecOperaBemAfterScroll(plat::TDataSet& dataSet);
    /// Kind code to its catalogue text and back.
    void cdsEspecOperaBemIDESPECIFICABEMGetText(plat::TField& sender, std::string& text,
                                                bool displayText);
    void cdsEspecOperaBemIDESPECIFICABEMSetText(plat::TField& sender, const std::string& text);
    /// The value column shows, and takes into, the typed field of the line's kind.
    void cdsEspecOperaBemVALORGetText(plat::TField& sender, std::string& text, bool displayText);
    void cdsEspecOperaBemVALORSetText(plat::TField& sender, const std::string& text);
    void dbgEspecificacaoColEnter(plat::TControl& sender);
    void dbgEspecificacaoColExit(plat::TControl& sender);
    void dbgEspecificacaoCellClick(plat::TDBGrid& sender, plat::TColumn& column);
    /// The code column shows the especificação's name.
    void dbgEspecificacaoDrawColumnCell(plat::TDBGrid& sender, const plat::TRect& rect, int dataCol,
                                        plat::TColumn& column, plat::TGridDrawState state);
    /// The especificação lookup, for a line being inserted.
    void dbgEspecificacaoEditButtonClick(plat::TControl& sender);
    void dbgEspecificacaoKeyDown(plat::TControl& sender, plat::TKey& key, plat::TShiftState shift);
    void dbgEspecificacaoKeyPress(plat::TControl& sender, char32_t& key);

private:
    void HookCharacteristicLines();
    /// Sends every change of `lines` not yet merged as one change set, under the busy
    /// indication, and merges the log after the server accepted it; a refused set stays in
    /// the log and goes with the next send.
    void SendLineChanges(plat::TClientDataSet& lines,
                         const std::function<plat::TRemoteValue(std::string)>& send);
    /// A lookup's choice on a browsing list: a new line when the list is empty, else the
    /// current line in edit.
    static void InsertOrEditForChoice(plat::TDataSet& lines);
    /// Fails a check of a grid line: the grid's column of the field takes the focus.
    [[noreturn]] void RefuseAtField(plat::TDataSet& lines, const char* field, const char* key);
    /// True when the field holds what it held before the line went into edit state.
    static bool UnchangedInEdit(const plat::TDataSet& lines, const char* field);
    /// The grid's code columns show a name; in browse, selected without the focus, the code.
    void DrawNameInstead(plat::TDBGrid& grid, const plat::TRect& rect, plat::TColumn& column,
                         const char* codeField, const char* nameField, plat::TGridDrawState state);

public:
    // ==== accounting entries (TransfContabilEntries.cpp)

    /// The entry's order, adjusted to 3 characters for a new entry, must be free in the
    /// operation; an unchanged order is not asked for.
    void VdNRSEQCTBLOP(bool required);
    /// The entry's ledger account for its side, asked of the server as typed.
    void VdContCtbl(bool required);
    /// The entry's standard history for its side and account.
    void VdHistPadr(bool required);
    /// Stamps the item's key, the checks in order, then the operator.
    void cdsCtblCapaOpeBeforePost(plat::TDataSet& dataSet);
    /// Sends the entry's change set.
    void cdsCtblCapaOpeAfterPost(plat::TDataSet& dataSet);
    void cdsCtblCapaOpeAfterDelete(plat::TDataSet& dataSet);
    /// Debit/credit code to its catalogue text and back.
    void cdsCtblCapaOpeIDTIPOOPERCONTGetText(plat::TField& sender, std::string& text,
                                             bool displayText);
    void cdsCtblCapaOpeIDTIPOOPERCONTSetText(plat::TField& sender, const std::string& text);
    void dbgContabilizacaoColEnter(plat::TControl& sender);
    void dbgContabilizacaoColExit(plat::TControl& sender);
    /// Account and history columns show names.
    void dbgContabilizacaoDrawColumnCell(plat::TDBGrid& sender, const plat::TRect& rect,
                                         int dataCol, plat::TColumn& column,
                                         plat::TGridDrawState state);
    /// The account and history lookups.
    void dbgContabilizacaoEditButtonClick(plat::TControl& sender);
    void dbgContabilizacaoKeyPress(plat::TControl& sender, char32_t& key);

private:
    void HookEntries();
    void LookupAccount();
    void LookupHistory();

public:
    // ==== processing commands: process, post, cancel either (TransfContabilProcessing.cpp)

    /// Processes a pending operation; a revaluation first asks whether its asset depreciates on
    /// the books of its closing type.
    void sbtProcessarClick(plat::TControl& sender);
    /// Posts a processed operation to accounting, then reads its entries again.
    void sbtContabilizarClick(plat::TControl& sender);
    /// Cancels the processing of a processed operation; "Dados da Operação" comes to the front.
    void sbtCancelaTransClick(plat::TControl& sender);
    /// Cancels the posting of an operation whose lot was generated, unless the month's
    /// accounting lot is released.
    void sbtCancelaContaClick(plat::TControl& sender);

    /// Puts the period's register of the company's operations on paper: the list's company and
    /// period, read again from the server with who processed and posted each operation.
    void mnuRelatorioClick(plat::TMenuItem& sender);
    /// Opens the projection of the depreciation of the list's current operation (or the sums of
    /// the chosen ones); the window then follows the list.
    void mnuProjecaoClick(plat::TMenuItem& sender);
    /// The projection of the operations given by number, summed when there are several.
    plat::TChartDocument ProjectionDocument(const std::vector<std::string>& numbers);
    /// Which operations the projection shows: the current one. Replaceable, for a selection.
    std::function<std::vector<std::string>()> ProjectedOperations;

    /// The numbers of the operations selected in the list (the current one when only it is).
    std::vector<std::string> SelectedOperations() const;
    /// Runs a command over the selected operations in the situation it needs (the others are
    /// reported as not selected), then reads the list once, on the operation that was current.
    void RunOnSelected(zep::TOperationCommand command);
    /// How the screen's connection reaches the server (a bulk run opens its own like it).
    static const plat::TTransportFactory& TransportFactory();

private:
    void HookProcessing();
    void HookPaper();
    void HookSelection();
    /// The selected-rows commands are enabled when a selected row is in the command's situation.
    void pmListaPopup(plat::TPopupMenu& sender);
    /// Shows the current projection again when its window is open.
    void FollowProjection();
    bool projectionOpen_ = false;
    /// Runs a processing command on the operation shown (transfer/OperationCommands.h): its
    /// refusals in error boxes, its write under the writing indication. False when a cancel
    /// stopped in another situation.
    bool RunCommand(zep::TOperationCommand command);
    /// Tells an outcome in an information box with the catalogue's text.
    void Inform(const char* key);

    // ==== the form description
    /// The control tree with its design-time settings (TransfContabilForm.cpp), by area.
    void DescribeControls();
    void DescribeCommandBar();
    void DescribeSelection();
    void DescribeList();
    void DescribeHeaderAndAsset();
    void DescribeOperationPages();
    void DescribeDataPage();
    void DescribeObservationPage();
    void DescribeLinePages();
    /// Datasets, queries, data sources, the connection and the catalogue
    /// (TransfContabilData.cpp).
    void DescribeData();
};
