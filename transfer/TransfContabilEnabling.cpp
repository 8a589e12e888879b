// TfrmTransfContabil: command and field enabling. Nothing is enabled where it is needed; one
// evaluation recomputes every command, menu item, page and input area from the list's state,
// the page shown and the current operation, and runs whenever one of those may have changed.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"
#include "transfer/detail/ScreenCalls.h"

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

void TfrmTransfContabil::HookSecondHalf() {
    cdsTransferContabil->BeforePost = [this](TDataSet& ds) { cdsTransferContabilBeforePost(ds); };
    dtsItCapa->OnStateChange = [this](TDataSource& s) { dtsItCapaStateChange(s); };
    dtsEspecOperaBem->OnStateChange = [this](TDataSource& s) { dtsEspecOperaBemStateChange(s); };
    dtsCtblCapaOpe->OnStateChange = [this](TDataSource& s) { dtsCtblCapaOpeStateChange(s); };
    pgcDadosOper->OnEnter = [this](TControl& s) { pgcDadosOperEnter(s); };
    pgcDadosOper->OnChange = [this](TControl& s) { pgcDadosOperChange(s); };
    dbgEspecificacao->OnEnter = [this](TControl& s) { dbgEspecificacaoEnter(s); };
    dbgContabilizacao->OnEnter = [this](TControl& s) { dbgContabilizacaoEnter(s); };
    scbNovoGrupoBem->OnExit = [this](TControl& s) { scbNovoGrupoBemExit(s); };
    dbmObsOper->OnChange = [this](TControl& s) { dbmObsOperChange(s); };

    cbbTpOper->OnClick = [this](TControl& s) { cbbTpOperClick(s); };
    cbbTpOper->OnKeyPress = [this](TControl& s, char32_t& k) { cbbTpOperKeyPress(s, k); };
    cbbTpOper->OnExit = [this](TControl& s) { cbbTpOperExit(s); };
    dbeVdUtil->OnKeyPress = [this](TControl& s, char32_t& k) { dbeVdUtilKeyPress(s, k); };
    dbeVrRes->OnKeyPress = [this](TControl& s, char32_t& k) { dbeVrResKeyPress(s, k); };
    grbReavalia->OnClick = [this](TControl& s) { grbReavaliaClick(s); };

    // The screen's own menu items run their buttons' commands, as the base screen's items do.
    BindMenu(mnuCarregarEspec, sbtCarregarEspec);
    BindMenu(mnuProcessar, sbtProcessar);
    BindMenu(mnuCancelaTrans, sbtCancelaTrans);
    BindMenu(mnuContabilizar, sbtContabilizar);
    BindMenu(mnuCancelaConta, sbtCancelaConta);
}

bool TfrmTransfContabil::HasUnsentChanges() const {
    return cdsTransferContabil->ChangeCount() > 0 || cdsItCapa->ChangeCount() > 0 ||
           !unsentItemPacket_.empty();
}

void TfrmTransfContabil::HabilitaBotao() {
    // ---- the inputs, read afresh
    const TDataSet& header = *cdsTransferContabil;
    const bool unsent = HasUnsentChanges();
    // Changes the server refused hold the list like an edit: moving on would reload the item
    // and lose them, so only sending them again or discarding them is offered.
    const S L = dtsPadrao->State() == S::Browse && unsent ? S::Edit : dtsPadrao->State();
    const bool R = HasRows(header);
    const bool current = header.Active() && (header.RecNo() > 0 || L == S::Insert);
    auto headerText = [&](const char* field) {
        return current ? header.FieldByName(field).AsString() : std::string();
    };
    const std::string situation = headerText("IDSITCAPAOPER");
    const bool pending = situation == zep::kSituacaoPendente;
    const bool processed = situation == zep::kSituacaoProcessado;
    const bool lotGenerated = situation == zep::kSituacaoLoteGerado;
    const bool accounting = headerText("IDTIPOFECHAOPER") == zep::kFechaContabil;
    const bool transfer = headerText("IDIDENTCAPAOPER") == zep::kIdentTransferencia;
    const bool writtenOff = current && !header.FieldByName("DTBAIXATOTABEMA").IsZeroDate();
    const TTabSheet* P = pgcDadosOper->ActivePage();
    const S E = dtsEspecOperaBem->State();
    const S C = dtsCtblCapaOpe->State();
    const std::string K = medCdEmpresa->Text();

    // ---- step 1: from the operation list
    const bool browse = L == S::Browse;
    sbtImprimir->SetEnabled(false);
    sbtIncluir->SetEnabled(browse && !K.empty() && P != tshContabilizacao);
    sbtAlterar->SetEnabled(false);
    sbtExcluir->SetEnabled(browse && R && pending);
    sbtProcurar->SetEnabled(browse && R);
    sbtVerificar->SetEnabled(browse && R);
    sbtCarregarEspec->SetEnabled(false);
    sbtContabilizar->SetEnabled(browse && R && processed && accounting && transfer);
    sbtProcessar->SetEnabled(browse && R && pending && !writtenOff);
    sbtCancelaTrans->SetEnabled(browse && R && processed);
    sbtCancelaConta->SetEnabled(browse && R && lotGenerated && accounting);
    bool confirm = L == S::Insert;
    bool selection = Idle(L);

    // ---- step 2: the line pages replace the rules for their own lines
    if (P == tshEspecificacao) {
        sbtIncluir->SetEnabled(pending && E == S::Browse && !writtenOff);
        sbtAlterar->SetEnabled(false);
        sbtExcluir->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem) && pending);
        sbtProcurar->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem));
        sbtVerificar->SetEnabled(E == S::Browse && HasRows(*cdsEspecOperaBem));
        sbtCarregarEspec->SetEnabled(Idle(E) && pgcPadrao->ActivePage() == tshFormulario &&
                                     pending && !writtenOff);
        sbtContabilizar->SetEnabled(Idle(E) && processed && accounting && transfer);
        sbtProcessar->SetEnabled(Idle(E) && pending && !writtenOff);
        sbtCancelaTrans->SetEnabled(Idle(E) && processed);
        sbtCancelaConta->SetEnabled(Idle(E) && lotGenerated && accounting);
        confirm = Editing(E);
        selection = Idle(E);
    } else if (P == tshContabilizacao) {
        sbtIncluir->SetEnabled(false);
        sbtAlterar->SetEnabled(false);
        sbtExcluir->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe) && processed);
        sbtProcurar->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe));
        sbtVerificar->SetEnabled(C == S::Browse && HasRows(*cdsCtblCapaOpe));
        sbtCarregarEspec->SetEnabled(false);
        sbtContabilizar->SetEnabled(C == S::Browse && processed && accounting && transfer);
        sbtProcessar->SetEnabled(C == S::Browse && pending && !writtenOff);
        sbtCancelaTrans->SetEnabled(C == S::Browse && processed);
        sbtCancelaConta->SetEnabled(Idle(C) && lotGenerated && accounting);
        confirm = C == S::Insert;
        selection = Idle(C);
    }
    // A store the server refused must stay resendable and discardable from any page.
    sbtConfirmar->SetEnabled(confirm || unsent);
    sbtCancelar->SetEnabled(confirm || unsent);
    medCdEmpresa->SetEnabled(selection);
    btpEmpresa->SetEnabled(selection);
    lblEmpresa->SetEnabled(selection);

    // ---- step 3: menu items follow their buttons
    const std::pair<TMenuItem*, TButtonFlat*> menus[] = {
        {mnuIncluir, sbtIncluir},           {mnuAlterar, sbtAlterar},
        {mnuExcluir, sbtExcluir},           {mnuProcurar, sbtProcurar},
        {mnuVerificar, sbtVerificar},       {mnuConfirmar, sbtConfirmar},
        {mnuCancelar, sbtCancelar},         {mnuCarregarEspec, sbtCarregarEspec},
        {mnuProcessar, sbtProcessar},       {mnuCancelaTrans, sbtCancelaTrans},
        {mnuContabilizar, sbtContabilizar}, {mnuCancelaConta, sbtCancelaConta},
    };
    for (const auto& [item, button] : menus)
        item->SetEnabled(button->Enabled());

    // ---- step 4: areas and pages
    const bool idle = Idle(L);
    const bool inserting = L == S::Insert;
    const bool open = idle ? pending && !writtenOff : true;
    for (TWinControl* area :
         {static_cast<TWinControl*>(scbNovoGrupoBem), static_cast<TWinControl*>(tshDadosOperacao),
          static_cast<TWinControl*>(tshObservacao), static_cast<TWinControl*>(tshEspecificacao)})
        Consiste::SetChildEnabled(*area, open);
    if (idle)
        Consiste::SetChildEnabled(*tshContabilizacao, processed && !writtenOff && accounting);
    // The company's name beside its code is display-only and stays so.
    SetChildEnabledNovo(*panEmpresa, idle);
    dbnPadrao->SetEnabled(idle);
    sbtCadAut->SetEnabled(L == S::Browse && !Consiste::EmptyString(K));
    dbeCdTipoOper->SetEnabled(inserting);
    btnPesqTipoOper->SetEnabled(inserting);
    tshPadrao->SetEnabled(idle);
    tshFormulario->SetEnabled(inserting || R);
    tshEspecificacao->SetEnabled(idle && R);
    tshContabilizacao->SetEnabled(idle && R && accounting && (processed || lotGenerated) &&
                                  transfer);
    if (!tshFormulario->Enabled())
        pgcPadrao->SetActivePage(tshPadrao);
    depDtOper->SetColor(writtenOff ? clBtnFace : clInfoBk);

    if (!inserting) {
        ControlaCampos();
        for (TWinControl* area :
             {static_cast<TWinControl*>(panDadosCapa), static_cast<TWinControl*>(panBem),
              static_cast<TWinControl*>(panDadosOper), static_cast<TWinControl*>(grpNovoGrupoBem),
              static_cast<TWinControl*>(grbReavalia), static_cast<TWinControl*>(panObservacao)})
            SetChildEnabledNovo(*area, false);
        SetChildEnabledNovo(*panEspecificacao, true);
        SetChildEnabledNovo(*panContabilizacao, processed);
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
void TfrmTransfContabil::dbgEspecificacaoEnter(TControl&) {
    HabilitaBotao();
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
        Showavi::TBusy busy(6, this);
        LoadOpenPageLines();
    }
    ControlaCampos();
}
