#pragma once
/// The suite's base screens: TfrmPadraoGrid (a list page with a grid, a form page, the standard
/// commands with their menu, a navigator and the message catalogues) and TfrmRotiGeral (a batch
/// routine with a command column).

#include "library/Controls.h"
#include "library/Messages.h"
#include "library/Owned.h"

#include "platform/data/DataSource.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Label.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Navigator.h"
#include "platform/forms/Panel.h"

/// The base of list-and-form screens.
///
/// Layout: the command bar `panBotoes` on top (the standard commands, the navigator `dbnPadrao`
/// and the screen-code label `lblCodTela`), and the page control `pgcPadrao` filling the rest,
/// with the list page `tshPadrao` (grid `dbgPadrao` over `dtsPadrao`) and the form page
/// `tshFormulario`. Screens add their own controls in their form description and override the
/// handlers; the base's handlers are the ones a screen calls back into.
class TfrmPadraoGrid : public plat::TForm, public TOwnedObjects {
public:
    TfrmPadraoGrid();

    // ---- components
    plat::TPanel* panBotoes;
    TButtonFlat* sbtIncluir;
    TButtonFlat* sbtAlterar;
    TButtonFlat* sbtExcluir;
    TButtonFlat* sbtConfirmar;
    TButtonFlat* sbtCancelar;
    TButtonFlat* sbtProcurar;
    TButtonFlat* sbtVerificar;
    TButtonFlat* sbtImprimir;
    plat::TDBNavigator* dbnPadrao;
    plat::TLabel* lblCodTela;
    TCustomPageControl98* pgcPadrao;
    plat::TTabSheet* tshPadrao;
    plat::TTabSheet* tshFormulario;
    plat::TDBGrid* dbgPadrao;
    plat::TDataSource* dtsPadrao;
    TMessages* msgPadrao;
    TMessages* msgMensagensPadroes;
    plat::TMainMenu* mnuPrincipal;
    plat::TMenuItem* mnuManutencao;
    plat::TMenuItem* mnuIncluir;
    plat::TMenuItem* mnuAlterar;
    plat::TMenuItem* mnuExcluir;
    plat::TMenuItem* mnuConfirmar;
    plat::TMenuItem* mnuCancelar;
    plat::TMenuItem* mnuProcurar;
    plat::TMenuItem* mnuVerificar;
    plat::TMenuItem* mnuImprimir;

    // ---- handlers; the base versions are what screens call back into
    /// Orders the list by the column whose title was clicked, as the dataset's index; the same
    /// title again orders it the other way round.
    void dbgPadraoTitleClick(plat::TDBGrid& grid, plat::TColumn& column);
    virtual void FormCreate(plat::TControl& sender);
    /// Leaves the close action at free: a closed screen is destroyed.
    virtual void FormClose(plat::TForm& sender, plat::TCloseAction& action);
    /// Starts a new list record (insert state) in the list's dataset.
    virtual void sbtIncluirClick(plat::TControl& sender);
    virtual void sbtAlterarClick(plat::TControl& sender);
    virtual void sbtExcluirClick(plat::TControl& sender);
    virtual void sbtConfirmarClick(plat::TControl& sender);
    virtual void sbtCancelarClick(plat::TControl& sender);
    /// The search dialog on the list's dataset.
    virtual void sbtProcurarClick(plat::TControl& sender);
    virtual void sbtVerificarClick(plat::TControl& sender);
    virtual void sbtImprimirClick(plat::TControl& sender);
    virtual void dtsPadraoStateChange(plat::TDataSource& sender);

    /// The standard catalogue's questions.
    static const std::vector<std::string>& StandardMessages();

    /// Binds a menu item to a command button: choosing the item runs the button's command when
    /// the button is reachable, and the item is enabled exactly when the button is.
    static void BindMenu(plat::TMenuItem* item, plat::TSpeedButton* button);
};

/// The base of batch routines: a command column on the right, the work area filling the rest.
class TfrmRotiGeral : public plat::TForm, public TOwnedObjects {
public:
    TfrmRotiGeral();

    plat::TPanel* panBotoes;
    TButtonFlat* sbtConfirmar;
    TButtonFlat* sbtFechar;
    plat::TLabel* lblCodTela;
    plat::TPanel* panPrincipal;
    TMessages* msgPadrao;

    /// Leaves the close action at free.
    virtual void FormClose(plat::TForm& sender, plat::TCloseAction& action);
    virtual void sbtConfirmarClick(plat::TControl& sender);
};
