#pragma once
/// The batch registration screen `TfrmCadAuto` (unit `Cli_zep00701`): creates one pending
/// operation for every asset of a selection of asset groups, branches and assets, in one run,
/// through the accounting-transfer screen's connection and company.
///
/// The control tree and the non-visual parts are the screen's form description
/// (CadAutoForm.cpp, CadAutoData.cpp); the selection (CadAutoSelection.cpp), the operation data
/// (CadAutoOperation.cpp) and the run (CadAutoRun.cpp) add the handlers.

#include "library/ADOIBQuery.h"
#include "library/Controls.h"
#include "library/PadraoGrid.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "server/TransferContabilServer.h"

#include <functional>
#include <string>
#include <utility>

/// The screen's SQL query component.
using TCadAutoQuery = TADOIBQuery;

/// The batch registration screen, a modal batch routine opened by the transfer screen.
class TfrmCadAuto : public TfrmRotiGeral {
public:
    /// Builds the screen with its catalogue: "Lista" chosen in the three selection groups, every
    /// field empty, both kind areas disabled. It may stay hidden: the existence check needs
    /// nothing of what the screen shows.
    TfrmCadAuto();
    ~TfrmCadAuto() override;

    // ---- selection: three framed groups side by side
    plat::TPanel* panSelecao = nullptr;
    plat::TGroupBox* grbGrupoBem = nullptr;
    plat::TRadioButton* rbtTodosGrupo = nullptr;
    plat::TRadioButton* rbtListaGrupo = nullptr;
    TBtnLista* btnPesqGrupo = nullptr;
    plat::TGroupBox* grbFilial = nullptr;
    plat::TRadioButton* rbtTodosFil = nullptr;
    plat::TRadioButton* rbtListaFil = nullptr;
    TBtnLista* btnPesqFil = nullptr;
    plat::TGroupBox* grbBem = nullptr;
    plat::TRadioButton* rbtTodosBem = nullptr;
    plat::TRadioButton* rbtListaBem = nullptr;
    TBtnLista* btnPesqBem = nullptr;

    // ---- "Dados da Operação"
    plat::TGroupBox* grbDadosOper = nullptr;
    plat::TLabel* lblData = nullptr;
    TDateEditPlus* depData = nullptr;
    plat::TLabel* lblTipoOper = nullptr;
    plat::TEdit* dbeCdTipoOper = nullptr;
    TBtnPesquisa* btnPesqTipoOper = nullptr;
    plat::TEdit* dbeNmTipoOper = nullptr;
    plat::TLabel* lblMotivoOper = nullptr;
    plat::TEdit* dbeCDMOTIVOOPER = nullptr;
    TBtnPesquisa* btnPesqMotivoOper = nullptr;
    plat::TEdit* dbeNmMotivoOper = nullptr;
    plat::TLabel* lblOperResp = nullptr;
    plat::TEdit* dbeCdOperResp = nullptr;
    TBtnPesquisa* btnOperResp = nullptr;
    plat::TEdit* dbeNmOperResp = nullptr;

    // ---- "Informe os novos parâmetros do bem": the transfer's panel, the revaluation's box
    plat::TGroupBox* grbNovosParam = nullptr;
    plat::TPanel* PanTransfCont = nullptr;
    plat::TLabel* lblNovoGrupo = nullptr;
    plat::TEdit* dbeCdNovoGrupo = nullptr;
    TBtnPesquisa* btnNovoGrupoBem = nullptr;
    plat::TEdit* dbeNmNovoGruboBem = nullptr;
    plat::TLabel* lblNovoTipoDep = nullptr;
    plat::TEdit* dbeCdTipoDepNovo = nullptr;
    TBtnPesquisa* btnNovoTipoDep = nullptr;
    plat::TEdit* dbeNmTipoDepNovo = nullptr;
    plat::TLabel* lblNovoIncentivo = nullptr;
    plat::TEdit* dbeNovoIncentivo = nullptr;
    plat::TEdit* dbeNovoCoefic = nullptr;
    plat::TGroupBox* grbReavalia = nullptr;
    plat::TLabel* lblTpOper = nullptr;
    plat::TComboBox* cbbTpOper = nullptr;
    plat::TLabel* lblVdUtil = nullptr;
    plat::TEdit* dbeVdUtil = nullptr;
    plat::TLabel* lblVrRes = nullptr;
    plat::TEdit* dbeVrRes = nullptr;

    // ---- "Observações da Operação"
    plat::TGroupBox* grbObservacao = nullptr;
    plat::TMemo* dbmObsOper = nullptr;

    // ---- selection lookups
    TCadAutoQuery* qryPesqGrupoBem = nullptr;
    plat::TDataSource* dtsPesqGrupoBem = nullptr;
    TCadAutoQuery* qryBem = nullptr;
    plat::TDataSource* dtsBem = nullptr;
    TCadAutoQuery* qryFilial = nullptr;
    plat::TDataSource* dtsFilial = nullptr;

    // ---- operation data lookups and checks
    plat::TClientDataSet* cdsPesqTipoOper = nullptr;
    plat::TDataSource* dtsPesqTipoOper = nullptr;
    TCadAutoQuery* qryPesqMotivoOper = nullptr;
    plat::TDataSource* dtsPesqMotivoOper = nullptr;
    TCadAutoQuery* qryVdMotivoOper = nullptr;
    TCadAutoQuery* qryPesqOperResp = nullptr;
    plat::TDataSource* dtsPesqOperResp = nullptr;
    TCadAutoQuery* qryVdOperResp = nullptr;
    TCadAutoQuery* qryPesqNovoGrupoBem = nullptr;
    plat::TDataSource* dtsPesqNovoGrupoBem = nullptr;
    TCadAutoQuery* qryVdNovoGrupoBem = nullptr;
    TCadAutoQuery* qryPesqTipoDeprec = nullptr;
    plat::TDataSource* dtsPesqTipoDeprec = nullptr;
    TCadAutoQuery* qryVdTipoDeprec = nullptr;

    // ---- the run: the assets, the operations built, and the server's replies
    TCadAutoQuery* qryBensListados = nullptr;
    plat::TClientDataSet* cdsTransferContabil = nullptr;
    plat::TClientDataSet* cdsItCapa = nullptr;
    plat::TClientDataSet* cdsRetornaVal = nullptr;
    plat::TClientDataSet* cdsFaltDep = nullptr;

    // ---- life
    /// Empties the three selection lists and releases the screen (destroyed after the current
    /// action), so the next opening starts empty.
    void FormClose(plat::TForm& sender, plat::TCloseAction& action) override;

    // ---- selection (CadAutoSelection.cpp)
    /// "Todos" chooses every group and disables the group lookup; "Lista" empties the choice
    /// and enables it. The same for branches and assets.
    void rbtTodosGrupoClick(plat::TControl& sender);
    void rbtListaGrupoClick(plat::TControl& sender);
    void rbtTodosBemClick(plat::TControl& sender);
    void rbtListaBemClick(plat::TControl& sender);
    void rbtTodosFilClick(plat::TControl& sender);
    void rbtListaFilClick(plat::TControl& sender);
    /// The list dialog over the company's groups.
    void btnPesqGrupoClick(plat::TControl& sender);
    /// The list dialog over the assets of the chosen groups and branches; both must be chosen.
    void btnPesqBemClick(plat::TControl& sender);
    /// The list dialog over the company's branches (only those already chosen, when a list is
    /// chosen); an empty choice afterwards is refused.
    void btnPesqFilClick(plat::TControl& sender);

    // ---- operation data (CadAutoOperation.cpp)
    void btnPesqTipoOperBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen type and sets up its kind; a revaluation's remaining life shows "0".
    void btnPesqTipoOperAfterPesq(TBtnPesquisa& sender);
    /// Needs a type; reads the motives of the company and the typed type.
    void btnPesqMotivoOperBeforePesq(TBtnPesquisa& sender);
    void btnPesqMotivoOperAfterPesq(TBtnPesquisa& sender);
    void btnOperRespBeforePesq(TBtnPesquisa& sender);
    void btnOperRespAfterPesq(TBtnPesquisa& sender);
    void btnNovoGrupoBemBeforePesq(TBtnPesquisa& sender);
    void btnNovoGrupoBemAfterPesq(TBtnPesquisa& sender);
    void btnNovoTipoDepBeforePesq(TBtnPesquisa& sender);
    /// Copies the chosen type with its incentive and coefficient.
    void btnNovoTipoDepAfterPesq(TBtnPesquisa& sender);
    void dbeCdTipoOperExit(plat::TControl& sender);
    /// A new type clears its name and the motive (a motive belongs to a type), and marks the
    /// kind as not yet known for the typed code.
    void dbeCdTipoOperChange(plat::TControl& sender);
    void dbeCDMOTIVOOPERExit(plat::TControl& sender);
    void dbeCDMOTIVOOPERChange(plat::TControl& sender);
    void dbeCdOperRespExit(plat::TControl& sender);
    void dbeCdOperRespChange(plat::TControl& sender);
    /// The date edit's own date check.
    void depDataExit(plat::TControl& sender);
    /// Checks the new group (also on leaving the remaining life or value).
    void dbeCdNovoGrupoExit(plat::TControl& sender);
    /// Clears the new group's name (also on a change of the remaining life or value).
    void dbeCdNovoGrupoChange(plat::TControl& sender);
    void dbeCdTipoDepNovoExit(plat::TControl& sender);
    /// Clears the type's name; incentive and coefficient stay.
    void dbeCdTipoDepNovoChange(plat::TControl& sender);
    /// The closing type is picked from its list only: every typed key is discarded.
    void cbbTpOperKeyPress(plat::TControl& sender, char32_t& key);
    /// Digits and backspace only (remaining life and remaining value).
    void dbeVdUtilKeyPress(plat::TControl& sender, char32_t& key);

    /// The typed operation type, asked of the server; its identification sets up the kind.
    void Vd_CdTipoOper();
    /// The motive of the company and the typed type; the type must be given.
    void Vd_CdMotivoOper();
    /// The responsible operator.
    void Vd_CdOper();
    /// The new group: a depreciating group of the company.
    void Vd_CdNovoGrupo();
    /// The new depreciation type of the company (incentive and coefficient are not refreshed).
    void Vd_TipoDeprec();
    /// Enables the transfer's or the revaluation's fields by the type's identification, and
    /// records the kind in Cli_zep00701::StTipoOper.
    void ConfiguraTipo(const std::string& typeClass);

    // ---- the run (CadAutoRun.cpp)
    /// Checks the selection and the operation data, builds one header and one item for every
    /// asset of the selection, sends them all in one SetTransContabil, refreshes the transfer
    /// screen's list and closes.
    void sbtConfirmaClick(plat::TControl& sender);

    /// True when a transfer of the asset to the new group is already registered for the
    /// company. Asks the server through the open accounting-transfer screen's connection; a
    /// failed call or a refused reply is shown and ends the asking action.
    /// @warning Needs an accounting-transfer screen (Cli_zep00700::frmTransfContabil); without
    /// one it throws std::logic_error.
    bool ExisteItem(const std::string& newGroup, const std::string& asset,
                    const std::string& company);

    /// The run's whole packets as the final call sends them: plain when both fit one message of
    /// `maxMessage` bytes, otherwise compact (long texts repeated from the row above sent once).
    static std::pair<std::string, std::string> WholePackets(const plat::TDataSet& headers,
                                                            const plat::TDataSet& items,
                                                            std::size_t maxMessage);

private:
    /// The transfer screen's company text, unchanged.
    std::string Empresa() const;
    /// The typed calls over the transfer screen's connection.
    zep::TTransferContabilServer Server() const;
    /// Fails a check: focus (when it can take it), catalogue text, end of the action.
    [[noreturn]] void Refuse(plat::TWinControl* focus, const char* key);
    /// Refuse with the focus on this control, for a code check.
    std::function<void(const char*)> RefuseAt(plat::TWinControl* focus);
    /// Step 1 of the run: both datasets open and empty.
    void PrepareDataSets();
    /// Step 2: the completeness checks in order.
    void CheckComplete();
    /// Step 3: the selection's assets, ordered by patrimony code.
    void OpenAssets();
    /// Step 4: one header and one item for every asset, locally.
    void BuildOperations();
    /// Step 5: everything in one call, then the transfer screen's list and the close.
    void Send();
    /// The connection of the accounting-transfer screen, which the run's calls go through.
    plat::TNetConnection& TransferConnection() const;

    /// True once a type was accepted for the code now in the type field: the run checks the
    /// type first when it is false, so an operation is never built with a stale kind.
    bool tipoAceito_ = false;
    /// True while a run is under way: a second confirm meanwhile does nothing.
    bool running_ = false;

    /// The control tree with its design-time settings (CadAutoForm.cpp).
    void DescribeControls();
    /// Datasets, queries and data sources (CadAutoData.cpp).
    void DescribeData();
    /// Connects the handlers to their controls.
    void Hook();
};
