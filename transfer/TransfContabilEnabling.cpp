// TfrmTransfContabil: command and field enabling. Nothing is enabled where it is needed; one
// evaluation recomputes every command, menu item, page and input area from the list's state,
// the page shown and the current operation, and runs whenever one of those may have changed.

#include "transfer/Cli_zep00700.h"
#include "transfer/ScreenCalls.h"
#include "transfer/TransfContabil.h"

#include "library/Consiste.h"
#include "library/Showavi.h"
#include "records/CodeDomains.h"

using namespace plat;

namespace {

using S = TDataSetState;

bool Idle(S s) {
    return s == S::Inactive || s == S::Browse;
}
bool Editing(S s) {
    return s == S::Edit || s == S::Insert;
}
bool HasRows(const TDataSet& ds) {
    return ds.Active() && ds.RecordCount() > 0;
}

/// A display-only field: an edit of any kind in the button-face colour.
bool DisplayOnly(const TControl& c) {
    const bool edit = dynamic_cast<const TEdit*>(&c) || dynamic_cast<const TMaskEdit*>(&c);
    return edit && c.Color() == clBtnFace;
}

} // namespace

void TfrmTransfContabil::HookEnabling() {
    dtsItCapa->OnStateChange = [this](TDataSource& s) { dtsItCapaStateChange(s); };
    dtsEspecOperaBem->OnStateChange = [this](TDataSource& s) { dtsEspecOperaBemStateChange(s); };
    dtsCtblCapaOpe->OnStateChange = [this](TDataSource& s) { dtsCtblCapaOpeStateChange(s); };
    pgcDadosOper->OnEnter = [this](TControl& s) { pgcDadosOperEnter(s); };
    pgcDadosOper->OnChange = [this](TControl& s) { pgcDadosOperChange(s); };
    dbgEspecificacao->OnEnter = [this](TControl& s) { dbgEspecificacaoEnter(s); };
    dbgContabilizacao->OnEnter = [this](TControl& s) { dbgContabilizacaoEnter(s); };
    scbNovoGrupoBem->OnExit = [this](TControl& s) { scbNovoGrupoBemExit(s); };
    dbmObsOper->OnChange = [this](TControl& s) { dbmObsOperChange(s); };

    // The screen's own menu items run their buttons' commands, as the base screen's items do.
    BindMenu(mnuCarregarEspec, sbtCarregarEspec);
    BindMenu(mnuProcessar, sbtProcessar);
    BindMenu(mnuCancelaTrans, sbtCancelaTrans);
    BindMenu(mnuContabilizar, sbtContabilizar);
    BindMenu(mnuCancelaConta, sbtCancelaConta);
    BindMenu(mnuCadAut, sbtCadAut);
}

/// The enabling table's inputs, under the table's own symbols.
struct TfrmTransfContabil::TEnablingInputs {
    /// L: the list's state; changes the server refused hold it like an edit.
    TDataSetState L;
    /// R: the list holds at least one operation.
    bool R;
    /// S: the current operation's situation (pending, processed, lot generated).
    std::string S;
    /// F: its closing type (accounting or fiscal).
    std::string F;
    /// I: its identification (accounting transfer or revaluation).
    std::string I;
    /// W: its asset is written off.
    bool W;
    /// P: the operation-data page in front.
    const TTabSheet* P;
    /// E: the especificação lines' state.
    TDataSetState E;
    /// C: the accounting entries' state.
    TDataSetState C;
    /// K: the company field's text.
    std::string K;
    /// Changes the server refused wait to be sent again or discarded.
    bool Unsent;

    bool Pending() const { return S == zep::kSituacaoPendente; }
    bool Processed() const { return S == zep::kSituacaoProcessado; }
    bool LotGenerated() const { return S == zep::kSituacaoLoteGerado; }
    bool Accounting() const { return F == zep::kFechaContabil; }
    bool Transfer() const { return I == zep::kIdentTransferencia; }

    /// Decided by step 1, overwritten by step 2: confirm and cancel, and the company selection.
    bool Confirm = false;
    bool Selection = false;
};

TfrmTransfContabil::TEnablingInputs TfrmTransfContabil::ReadEnablingInputs() const {
    const TDataSet& header = *cdsTransferContabil;
    const bool unsent = HasUnsentChanges();
    // Moving on would reload the item and lose refused changes, so they hold the list.
    const S L = dtsPadrao->State() == S::Browse && unsent ? S::Edit : dtsPadrao->State();
    const bool current = header.Active() && (header.RecNo() > 0 || L == S::Insert);
    auto headerText = [&](const char* field) {
        return current ? header.FieldByName(field).AsString() : std::string();
    };
    return {.L = L,
            .R = HasRows(header),
            .S = headerText("IDSITCAPAOPER"),
            .F = headerText("IDTIPOFECHAOPER"),
            .I = headerText("IDIDENTCAPAOPER"),
            .W = current && !header.FieldByName("DTBAIXATOTABEMA").IsZeroDate(),
            .P = pgcDadosOper->ActivePage(),
            .E = dtsEspecOperaBem->State(),
            .C = dtsCtblCapaOpe->State(),
            .K = medCdEmpresa->Text(),
            .Unsent = unsent};
}

void TfrmTransfContabil::HabilitaBotao() {
    // Each step may overwrite what an earlier one set.
    TEnablingInputs in = ReadEnablingInputs();
    EnableFromList(in);
    EnableForLinePage(in);
    EnableAreasAndPages(in);
    // Last: the items follow their buttons as the steps above left them.
    EnableMenuItems();
}

void TfrmTransfContabil::EnableFromList(TEnablingInputs& in) {
    const bool browse = in.L == S::Browse, R = in.R, W = in.W;
    sbtImprimir->SetEnabled(false);
    sbtIncluir->SetEnabled(browse && !in.K.empty() && in.P != tshContabilizacao);
    sbtAlterar->SetEnabled(false);
    sbtExcluir->SetEnabled(browse && R && in.Pending());
    sbtProcurar->SetEnabled(browse && R);
    sbtVerificar->SetEnabled(browse && R);
    sbtCarregarEspec->SetEnabled(false);
    sbtContabilizar->SetEnabled(browse && R && in.Processed() && in.Accounting() && in.Transfer());
    sbtProcessar->SetEnabled(browse && R && in.Pending() && !W);
    sbtCancelaTrans->SetEnabled(browse && R && in.Processed());
    sbtCancelaConta->SetEnabled(browse && R && in.LotGenerated() && in.Accounting());
    in.Confirm = in.L == S::Insert;
    in.Selection = Idle(in.L);
}

void TfrmTransfContabil::EnableForLinePage(TEnablingInputs& in) {
    const bool W = in.W;
    if (in.P == tshEspecificacao) {
        const S E = in.E;
        sbtIncluir->SetEnabled(in.Pending() && E == S::Browse && !W);
        sbtAlterar->SetEnabled(false);
        sbtExcluir->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem) && in.Pending());
        sbtProcurar->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem));
        sbtVerificar->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem));
        sbtCarregarEspec->SetEnabled(Idle(E) && pgcPadrao->ActivePage() == tshFormulario &&
                                     in.Pending() && !W);
        sbtContabilizar->SetEnabled(Idle(E) && in.Processed() && in.Accounting() && in.Transfer());
        sbtProcessar->SetEnabled(Idle(E) && in.Pending() && !W);
        sbtCancelaTrans->SetEnabled(Idle(E) && in.Processed());
        sbtCancelaConta->SetEnabled(Idle(E) && in.LotGenerated() && in.Accounting());
        in.Confirm = Editing(E);
        in.Selection = Idle(E);
    } else if (in.P == tshContabilizacao) {
        const S C = in.C;
        sbtIncluir->SetEnabled(false);
        sbtAlterar->SetEnabled(false);
        sbtExcluir->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe) && in.Processed());
        sbtProcurar->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe));
        sbtVerificar->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe));
        sbtCarregarEspec->SetEnabled(false);
        sbtContabilizar->SetEnabled(C == S::Browse && in.Processed() && in.Accounting() &&
                                    in.Transfer());
        sbtProcessar->SetEnabled(C == S::Browse && in.Pending() && !W);
        sbtCancelaTrans->SetEnabled(C == S::Browse && in.Processed());
        sbtCancelaConta->SetEnabled(Idle(C) && in.LotGenerated() && in.Accounting());
        in.Confirm = C == S::Insert;
        in.Selection = Idle(C);
    }
    // A store the server refused must stay resendable and discardable from any page.
    sbtConfirmar->SetEnabled(in.Confirm || in.Unsent);
    sbtCancelar->SetEnabled(in.Confirm || in.Unsent);
    medCdEmpresa->SetEnabled(in.Selection);
    btpEmpresa->SetEnabled(in.Selection);
    lblEmpresa->SetEnabled(in.Selection);
}

void TfrmTransfContabil::EnableMenuItems() {
    const std::pair<TMenuItem*, TButtonFlat*> menus[] = {
        {mnuIncluir, sbtIncluir},
        {mnuAlterar, sbtAlterar},
        {mnuExcluir, sbtExcluir},
        {mnuProcurar, sbtProcurar},
        {mnuVerificar, sbtVerificar},
        {mnuConfirmar, sbtConfirmar},
        {mnuCancelar, sbtCancelar},
        {mnuCarregarEspec, sbtCarregarEspec},
        {mnuProcessar, sbtProcessar},
        {mnuCancelaTrans, sbtCancelaTrans},
        {mnuContabilizar, sbtContabilizar},
        {mnuCancelaConta, sbtCancelaConta},
        {mnuCadAut, sbtCadAut},
    };
    for (const auto& [item, button] : menus)
        item->SetEnabled(button->Enabled());
}

void TfrmTransfContabil::EnableAreasAndPages(const TEnablingInputs& in) {
    const bool idle = Idle(in.L);
    const bool inserting = in.L == S::Insert;
    const bool W = in.W, R = in.R;
    const bool open = idle ? in.Pending() && !W : true;
    for (TWinControl* area :
         {static_cast<TWinControl*>(scbNovoGrupoBem), static_cast<TWinControl*>(tshDadosOperacao),
          static_cast<TWinControl*>(tshObservacao), static_cast<TWinControl*>(tshEspecificacao)})
        Consiste::SetChildEnabled(*area, open);
    if (idle) {
        const bool entries = in.Processed() && !W && in.Accounting();
        Consiste::SetChildEnabled(*tshContabilizacao, entries);
        dbgContabilizacao->SetEnabled(entries);
    }
    // The company's name beside its code is display-only and stays so.
    SetChildEnabledNovo(*panEmpresa, idle);
    dbnPadrao->SetEnabled(idle);
    sbtCadAut->SetEnabled(in.L == S::Browse && !Consiste::EmptyString(in.K));
    dbeCdTipoOper->SetEnabled(inserting);
    btnPesqTipoOper->SetEnabled(inserting);
    tshPadrao->SetEnabled(idle);
    tshFormulario->SetEnabled(inserting || R);
    tshEspecificacao->SetEnabled(idle && R);
    tshContabilizacao->SetEnabled(idle && R && in.Accounting() &&
                                  (in.Processed() || in.LotGenerated()) && in.Transfer());
    if (!tshFormulario->Enabled())
        pgcPadrao->SetActivePage(tshPadrao);
    depDtOper->SetColor(W ? clBtnFace : clInfoBk);

    if (!inserting) {
        ControlaCampos();
        for (TWinControl* area :
             {static_cast<TWinControl*>(panDadosCapa), static_cast<TWinControl*>(panBem),
              static_cast<TWinControl*>(panDadosOper), static_cast<TWinControl*>(grpNovoGrupoBem),
              static_cast<TWinControl*>(grbReavalia), static_cast<TWinControl*>(panObservacao)})
            SetChildEnabledNovo(*area, false);
        SetChildEnabledNovo(*panEspecificacao, true);
        SetChildEnabledNovo(*panContabilizacao, in.Processed());
    } else {
        SetChildEnabledNovo(*panDadosCapa, true);
        SetChildEnabledNovo(*panBem, true);
        SetChildEnabledNovo(*panDadosOper, true);
        SetChildEnabledNovo(*grpNovoGrupoBem, true);
        if (Cli_zep00700::StSetTipo == zep::kTipoOperTransferencia)
            SetChildEnabledNovo(*PanTransfCont, true);
        else
            SetChildEnabledNovo(*grbReavalia, true);
        SetChildEnabledNovo(*panObservacao, true);
        SetChildEnabledNovo(*panEspecificacao, true);
        SetChildEnabledNovo(*panContabilizacao, true);
        ControlaCampos();
    }
    // Browsed, the remaining value reads with thousands; edited, it takes a plain number.
    cdsItCapa->FieldByName("VRFALTADEPNOVO")
        .SetDisplayFormat(dtsItCapa->State() == S::Browse ? "#,##0.00" : "");
}

void TfrmTransfContabil::SetChildEnabledNovo(TWinControl& container, bool enabled) {
    for (TControl* child : container.Children())
        if (!DisplayOnly(*child))
            child->SetEnabled(enabled);
}

void TfrmTransfContabil::dbmObsOperChange(TControl&) {
    if (dtsItCapa->State() == S::Edit)
        cdsTransferContabil->Edit();
}

void TfrmTransfContabil::dtsPadraoStateChange(TDataSource&) {
    HabilitaBotao();
}
void TfrmTransfContabil::dtsItCapaStateChange(TDataSource&) {
    HabilitaBotao();
}
void TfrmTransfContabil::dtsEspecOperaBemStateChange(TDataSource&) {
    HabilitaBotao();
}
void TfrmTransfContabil::dtsCtblCapaOpeStateChange(TDataSource&) {
    HabilitaBotao();
}
void TfrmTransfContabil::pgcDadosOperEnter(TControl&) {
    HabilitaBotao();
}
void TfrmTransfContabil::dbgEspecificacaoEnter(TControl& sender) {
    HabilitaBotao();
    dbgEspecificacaoColEnter(sender);
}
void TfrmTransfContabil::dbgContabilizacaoEnter(TControl&) {
    HabilitaBotao();
}
void TfrmTransfContabil::scbNovoGrupoBemExit(TControl&) {
    HabilitaBotao();
}

void TfrmTransfContabil::pgcDadosOperChange(TControl&) {
    HabilitaBotao();
    TTabSheet* page = pgcDadosOper->ActivePage();
    if (page == tshEspecificacao || page == tshContabilizacao) {
        Showavi::TBusy busy(Showavi::kBusyRead, this);
        LoadOpenPageLines();
    }
    ControlaCampos();
}
