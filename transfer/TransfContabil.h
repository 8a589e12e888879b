#pragma once
/// The accounting-transfer screen `TfrmTransfContabil`: the operations of a company and period,
/// their header and item, specification lines, accounting entries and processing commands.
///
/// The control tree and the non-visual parts are the screen's form description
/// (TransfContabilForm.cpp, TransfContabilData.cpp); this class adds its handlers.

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
#include "platform/net/NetConnection.h"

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
    plat::TPanel* panEmpresa;
    plat::TLabel* lblEmpresa;
    plat::TMaskEdit* medCdEmpresa;
    TBtnPesquisa* btpEmpresa;
    plat::TEdit* edtNmEmpresa;
    plat::TLabel* lblPeriodo;
    TDateEditPlus* depDtInicial;
    plat::TLabel* lblA;
    TDateEditPlus* depDtFinal;

    // ---- commands of the screen (in the base screen's command bar) and their menu items
    TButtonFlat* sbtCarregarEspec;
    TButtonFlat* sbtProcessar;
    TButtonFlat* sbtCancelaTrans;
    TButtonFlat* sbtContabilizar;
    TButtonFlat* sbtCancelaConta;
    TButtonFlat* sbtCadAut;
    plat::TMenuItem* mnuCarregarEspec;
    plat::TMenuItem* mnuProcessar;
    plat::TMenuItem* mnuCancelaTrans;
    plat::TMenuItem* mnuContabilizar;
    plat::TMenuItem* mnuCancelaConta;

    // ---- form page: header and asset
    plat::TScrollBox* scbNovoGrupoBem;
    plat::TPanel* panDadosCapa;
    plat::TLabel* lblNrOper;
    plat::TDBEdit* dbeNrOper;
    plat::TLabel* lblDtOper;
    TDBDateEditPlus* depDtOper;
    plat::TLabel* lblTipoOper;
    plat::TDBEdit* dbeCdTipoOper;
    TBtnPesquisa* btnPesqTipoOper;
    plat::TDBEdit* dbeNmTipoOper;
    plat::TDBEdit* dbeIdTipoOper;
    plat::TLabel* lblMotivoOper;
    plat::TDBEdit* dbeCdMotivoOper;
    TBtnPesquisa* btnPesqMotivoOper;
    plat::TDBEdit* dbeNmMotivoOper;
    plat::TLabel* lblOperResp;
    plat::TDBEdit* dbeCdOperResp;
    TBtnPesquisa* btnOperResp;
    plat::TDBEdit* dbeNmOperResp;
    plat::TPanel* panBem;
    plat::TLabel* lblNrBem;
    /// The patrimony code: a plain edit, not bound (the item stores the internal code).
    plat::TEdit* dbeCdNrBem;
    TBtnPesquisa* btnPesqNrBem;
    plat::TDBEdit* dbeNmNrBem;
    plat::TEdit* edtBemDepreciado;

    // ---- form page: operation data pages
    TCustomPageControl98* pgcDadosOper;
    plat::TTabSheet* tshDadosOperacao;
    plat::TTabSheet* tshObservacao;
    plat::TTabSheet* tshEspecificacao;
    plat::TTabSheet* tshContabilizacao;

    // "Dados da Operação": the asset's old parameters beside the new ones
    plat::TPanel* panDadosOper;
    plat::TGroupBox* grbParamAntigos;
    plat::TLabel* lblGrupoAnte;
    plat::TDBEdit* dbeCdGrupoAnte;
    plat::TDBEdit* dbeNmGrupoAnte;
    plat::TLabel* lblTipoDepAnte;
    plat::TDBEdit* dbeCdTipoDepAnte;
    plat::TDBEdit* dbeNmTipoDepAnte;
    plat::TLabel* lblAtualIncentivo;
    plat::TDBEdit* dbeAtualIncentivo;
    plat::TDBEdit* dbeAtualCoefic;
    plat::TLabel* lblAtualMeses;
    plat::TDBEdit* dbeAtualMeses;
    plat::TLabel* lblAtualTaxaAnual;
    plat::TDBEdit* dbeAtualTaxaAnual;
    plat::TGroupBox* GroupBox1;
    plat::TLabel* lblVdUtilAnt;
    plat::TDBEdit* dbeVdUtilAnt;
    plat::TLabel* lblVrResAnt;
    plat::TDBEdit* dbeVrResAnt;
    plat::TLabel* lblTaxaAnualAnt;
    plat::TDBEdit* dbeTaxaAnualAnt;
    plat::TGroupBox* grpNovoGrupoBem;
    plat::TPanel* PanTransfCont;
    plat::TLabel* lblNovoGrupo;
    plat::TDBEdit* dbeCdNovoGrupo;
    TBtnPesquisa* btnNovoGrupoBem;
    plat::TDBEdit* dbeNmNovoGruboBem;
    plat::TLabel* lblNovoTipoDep;
    plat::TDBEdit* dbeCdTipoDepNovo;
    TBtnPesquisa* btnNovoTipoDep;
    plat::TDBEdit* dbeNmTipoDepNovo;
    plat::TLabel* lblNovoIncentivo;
    plat::TDBEdit* dbeNovoIncentivo;
    plat::TDBEdit* dbeNovoCoefic;
    plat::TLabel* lblNovoMeses;
    plat::TDBEdit* dbeNovoMeses;
    plat::TLabel* lblNovoAno;
    plat::TLabel* lblNovoTaxaAnual;
    plat::TDBEdit* dbeNovoTaxaAnual;
    plat::TGroupBox* grbReavalia;
    plat::TLabel* lblTpOper;
    plat::TDBComboBox* cbbTpOper;
    plat::TLabel* lblVdUtil;
    plat::TDBEdit* dbeVdUtil;
    plat::TLabel* lblVrRes;
    plat::TDBEdit* dbeVrRes;
    plat::TLabel* lblTaxaAnual;
    plat::TDBEdit* dbeTaxaAnual;

    // "Observação": the asset's figures and the observation text
    plat::TPanel* panObservacao;
    plat::TLabel* lblVrAquisicao;
    plat::TDBEdit* dbeVrAquisicao;
    plat::TLabel* lblDtIniDepreciacao;
    plat::TDBEdit* dbeDtIniDepreciacao;
    plat::TLabel* lblVrDepreciado;
    plat::TDBEdit* dbeVrDepreciado;
    plat::TLabel* lblDtUltDepreciacao;
    plat::TDBEdit* dbeDtUltDepreciacao;
    plat::TLabel* lblVrUltDepreciacao;
    plat::TDBEdit* dbeVrUltDepreciacao;
    plat::TLabel* lblDtFinDepreciacao;
    plat::TDBEdit* dbeDtFinDepreciacao;
    plat::TLabel* lblVrADepreciar;
    plat::TDBEdit* dbeVrADepreciar;
    plat::TLabel* lblObsOper;
    plat::TDBMemo* dbmObsOper;

    // "Especificação" and "Contabilização"
    plat::TPanel* panEspecificacao;
    plat::TGroupBox* grbEspecificacao;
    plat::TDBGrid* dbgEspecificacao;
    plat::TPanel* panContabilizacao;
    plat::TGroupBox* grbContabilizacao;
    plat::TDBGrid* dbgContabilizacao;

    // ---- connection
    plat::TNetConnection* netTransferContabil;

    // ---- records of the operation
    plat::TClientDataSet* cdsTransferContabil;
    plat::TClientDataSet* cdsItCapa;
    plat::TDataSource* dtsItCapa;
    plat::TClientDataSet* cdsCdpatriBem;
    plat::TDataSource* dtsCdpatriBem;

    // ---- company, header and asset lookups and checks
    TTransfQuery* qryEmpresa;
    plat::TDataSource* dtsEmpresa;
    plat::TClientDataSet* qryPesqTipoOper;
    plat::TDataSource* dtsPesqTipoOper;
    plat::TClientDataSet* qryVdTipoOper;
    TTransfQuery* qryPesqMotivoOper;
    plat::TDataSource* dtsPesqMotivoOper;
    TTransfQuery* qryVdMotivoOper;
    TTransfQuery* qryPesqOperResp;
    plat::TDataSource* dtsPesqOperResp;
    TTransfQuery* qryVdOperResp;
    plat::TClientDataSet* qryPesqNrBem;
    plat::TDataSource* dtsPesqNrBem;
    plat::TClientDataSet* cdsDeprBemAtivo;
    plat::TClientDataSet* cdsFaltDep;
    TTransfQuery* qryPesqGrupoBem;
    plat::TDataSource* dtsPesqGrupoBem;
    TTransfQuery* qryVdGrupoBem;
    TTransfQuery* qryPesqTipoDeprec;
    plat::TDataSource* dtsPesqTipoDeprec;
    TTransfQuery* qryVdTipoDeprec;
    plat::TClientDataSet* cdsRetornaVal;

    // ---- specification lines
    plat::TClientDataSet* cdsEspecOperaBem;
    plat::TDataSource* dtsEspecOperaBem;
    plat::TClientDataSet* cdsVdEspec;
    TTransfQuery* qryEspecOperBem;
    plat::TDataSource* dtsEspecificacao;

    // ---- accounting entries
    plat::TClientDataSet* cdsCtblCapaOpe;
    plat::TDataSource* dtsCtblCapaOpe;
    plat::TClientDataSet* cdsContCtbl;
    plat::TDataSource* dtsContCtbl;
    plat::TClientDataSet* cdsHistPadr;
    plat::TDataSource* dtsHistPadr;
    plat::TClientDataSet* cdsVdContCtbl;
    plat::TClientDataSet* cdsVdHistPadr;
    plat::TClientDataSet* cdsVdNrSeqCtbl;

    // ---- processing replies
    plat::TClientDataSet* cdsBloqNDepr;
    plat::TClientDataSet* cdsVerificaLote;

    // ---- handlers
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
    /// Recomputes which commands, pages and input areas are enabled. The rules arrive with the
    /// screen's behaviour; until then the design-time states stand.
    void HabilitaBotao();

private:
    /// The control tree with its design-time settings (TransfContabilForm.cpp).
    void DescribeControls();
    /// Datasets, queries, data sources, the connection and the catalogue
    /// (TransfContabilData.cpp).
    void DescribeData();
};
