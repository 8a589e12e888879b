/*
 * Builds the accounting-transfer screen, opens and closes it, and supplies the refusal and code
 * check helpers its other concerns use. The constructor describes data and controls, prepares the
 * connection, connects the handlers and only then runs the create handling, which connects to the
 * server. Failed checks end in Refuse, which does not return. The transport factory is shared by
 * all screens and copied into each connection as the screen is built.
 */
#include "transfer/TransfContabil.h"

#include "platform/forms/Application.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/CodeCheck.h"
#include "transfer/ScreenCalls.h"

#include "library/Consiste.h"

#include "library/Oribal.h"
#include "platform/data/Format.h"

#include <stdexcept>

using namespace plat;
using namespace zep::transfer;

namespace {

// A function-local static is constructed on first use, so the factory can be set before any screen
// exists, whatever the order of static initialisation.
TTransportFactory& ScreenTransport() {
    static TTransportFactory factory;
    return factory;
}

/// Days the default period reaches back from today.
constexpr int kDefaultPeriodDays = 30;

} // namespace

void TfrmTransfContabil::SetTransportFactory(TTransportFactory factory) {
    ScreenTransport() = std::move(factory);
}

const TTransportFactory& TfrmTransfContabil::TransportFactory() {
    return ScreenTransport();
}

TfrmTransfContabil::TfrmTransfContabil() {
    DescribeData();
    DescribeControls();
    // Transport and connect handler must be in place before DoCreate below, because FormCreate
    // opens the connection.
    netTransferContabil->SetTransportFactory(ScreenTransport());
    netTransferContabil->BeforeConnect = [this](TNetConnection& c) {
        netTransferContabilBeforeConnect(c);
    };
    OnActivate = [this](TControl& s) { FormActivate(s); };
    sbtCadAut->OnClick = [this](TControl& s) { sbtCadAutClick(s); };
    // By concern, in the order of the class; a new concern adds its hook here.
    HookList();
    HookAsset();
    HookHeader();
    HookItem();
    HookRates();
    HookFields();
    HookEnabling();
    HookLifeCycle();
    HookCharacteristicLines();
    HookEntries();
    HookProcessing();
    HookPaper();
    HookSelection();
    DoCreate();
}

TfrmTransfContabil::~TfrmTransfContabil() {
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{
             medCdEmpresa, depDtOper, dbeCdTipoOper, dbeCdMotivoOper, dbeCdOperResp, dbeCdNrBem,
             dbeCdNovoGrupo, dbeCdTipoDepNovo})
        e->OnChange = nullptr;
}

zep::TTransferContabilServer TfrmTransfContabil::Server() const {
    return zep::TTransferContabilServer(*netTransferContabil);
}

std::string TfrmTransfContabil::Empresa() const {
    return medCdEmpresa->Text();
}

bool TfrmTransfContabil::HeaderEditing() const {
    return Editing(*cdsTransferContabil);
}
bool TfrmTransfContabil::ItemEditing() const {
    return Editing(*cdsItCapa);
}

void TfrmTransfContabil::EditHeaderAndItem() {
    EditIfBrowsing(*cdsTransferContabil);
    EditIfBrowsing(*cdsItCapa);
}

void TfrmTransfContabil::Refuse(TWinControl* focus, const char* key) {
    // The message must reach the operator even when the control cannot take the focus now.
    if (focus && focus->CanFocus())
        focus->SetFocus();
    Consiste::MensErro(msgPadrao->Msg(key), Consiste::TAfterError::Abort);
    throw std::logic_error("MensErro returned after an abort"); // not reached
}

void TfrmTransfContabil::RefuseOnDataPage(TWinControl* focus, const char* key) {
    // The page comes to the front first, since a control on a hidden page could not take the
    // focus.
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    Refuse(focus, key);
}

std::function<void(const char*)> TfrmTransfContabil::RefuseAt(TWinControl* focus) {
    // The closure keeps `this` and the raw control pointer, so it must not outlive the screen.
    return [this, focus](const char* key) { Refuse(focus, key); };
}

std::function<void(const char*)> TfrmTransfContabil::RefuseOnDataPageAt(TWinControl* focus) {
    return [this, focus](const char* key) { RefuseOnDataPage(focus, key); };
}

bool TfrmTransfContabil::CheckEdit(TCustomEdit& edit, TCodeCheck check, bool required) {
    // `check` is a copy, so filling it in does not touch the caller's. The text always comes from
    // the edit, while a refusal the caller supplied is kept.
    check.Typed = edit.Text();
    if (!check.Refuse)
        check.Refuse = RefuseAt(&edit);
    return CheckCode(check, required);
}

void TfrmTransfContabil::FormCreate(TControl& sender) {
    TfrmPadraoGrid::FormCreate(sender);
    HabilitaBotao();
    netTransferContabil->SetConnected(true);
    pgcPadrao->SetActivePage(tshPadrao);
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    cdsCtblCapaOpe->FieldByName("CDCONTCTBL").SetEditMask(Oribal::DBPict(2));
    const TDateTime today = TClock::Today();
    // Opened on 31 March, the period runs from 1 March to 31 March.
    depDtInicial->SetDate(today.AddDays(-kDefaultPeriodDays));
    depDtFinal->SetDate(today);
}

void TfrmTransfContabil::FormClose(TForm& sender, TCloseAction& action) {
    netTransferContabil->SetConnected(false);
    Cli_zep00700::boIdCriado = false;
    // The status line spoke of this screen's list.
    Application().Interaction().SetStatusText("");
    TfrmPadraoGrid::FormClose(sender, action);
    // Destroyed in any case, whatever close action the base chose.
    Release();
}

void TfrmTransfContabil::FormActivate(TControl&) {}

void TfrmTransfContabil::netTransferContabilBeforeConnect(TNetConnection& sender) {
    // Read at each connect and not once at creation, so a reconnect uses the login values current
    // at that moment.
    sender.SetHost(Oribal::WebURL());
    sender.SetPort(Oribal::WebPort());
    sender.SetToken(Oribal::Sessao());
}

void TfrmTransfContabil::sbtCadAutClick(TControl&) {
    // The hook is a replaceable function; when it is not set, the click fails with a clear error
    // instead of calling nothing.
    if (!Cli_zep00700::CriaCadAuto)
        throw std::logic_error("the batch registration screen is not part of this package");
    Cli_zep00700::CriaCadAuto();
}
