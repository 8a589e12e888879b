// TfrmCadAuto: construction, close, and what every part of the screen shares: the transfer
// screen's company and connection, refusals, and the transfer existence check.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "catalog/Catalogs.h"
#include "library/Consiste.h"

#include <stdexcept>

using namespace plat;

namespace {

// Looked up again at each use, so no pointer to a transfer screen that has since closed is kept. A
// missing screen is a programming error, hence logic_error and not a message to the operator.
TfrmTransfContabil& TransferScreen() {
    TfrmTransfContabil* transfer = Cli_zep00700::frmTransfContabil;
    if (!transfer)
        throw std::logic_error("the batch screen works through the accounting-transfer "
                               "screen's company and connection");
    return *transfer;
}

} // namespace

TfrmCadAuto::TfrmCadAuto() {
    zep::LoadCadAutoMessages(*msgPadrao);
    DescribeData();
    DescribeControls();
    // Hook writes through the control pointers, so the controls must have been built by then.
    Hook();
    // A new screen has nothing chosen, whatever an earlier one left.
    for (std::string* s :
         {&Cli_zep00701::stListaGrupo, &Cli_zep00701::stListaBem, &Cli_zep00701::stListaFil})
        s->clear();
    // Last, so that whatever it sets off finds the controls, the handlers and the emptied lists in
    // place.
    DoCreate();
}

// The handlers hold a plain pointer to this screen, so they must not be called after it is
// destroyed.
void TfrmCadAuto::Hook() {
    sbtConfirmar->OnClick = [this](TControl& s) { sbtConfirmaClick(s); };

    // Turns a method of this class into an event handler bound to this screen, which keeps the
    // table below to one line per event.
    auto click = [this](void (TfrmCadAuto::*h)(TControl&)) {
        return [this, h](TControl& s) { (this->*h)(s); };
    };
    rbtTodosGrupo->OnClick = click(&TfrmCadAuto::rbtTodosGrupoClick);
    rbtListaGrupo->OnClick = click(&TfrmCadAuto::rbtListaGrupoClick);
    rbtTodosBem->OnClick = click(&TfrmCadAuto::rbtTodosBemClick);
    rbtListaBem->OnClick = click(&TfrmCadAuto::rbtListaBemClick);
    rbtTodosFil->OnClick = click(&TfrmCadAuto::rbtTodosFilClick);
    rbtListaFil->OnClick = click(&TfrmCadAuto::rbtListaFilClick);
    btnPesqGrupo->OnClick = click(&TfrmCadAuto::btnPesqGrupoClick);
    btnPesqBem->OnClick = click(&TfrmCadAuto::btnPesqBemClick);
    btnPesqFil->OnClick = click(&TfrmCadAuto::btnPesqFilClick);

    // The same for the lookup buttons, whose events pass a TBtnPesquisa instead of a general
    // control.
    auto pesq = [this](void (TfrmCadAuto::*h)(TBtnPesquisa&)) {
        return [this, h](TBtnPesquisa& b) { (this->*h)(b); };
    };
    btnPesqTipoOper->OnBeforePesq = pesq(&TfrmCadAuto::btnPesqTipoOperBeforePesq);
    btnPesqTipoOper->OnAfterPesq = pesq(&TfrmCadAuto::btnPesqTipoOperAfterPesq);
    btnPesqMotivoOper->OnBeforePesq = pesq(&TfrmCadAuto::btnPesqMotivoOperBeforePesq);
    btnPesqMotivoOper->OnAfterPesq = pesq(&TfrmCadAuto::btnPesqMotivoOperAfterPesq);
    btnOperResp->OnBeforePesq = pesq(&TfrmCadAuto::btnOperRespBeforePesq);
    btnOperResp->OnAfterPesq = pesq(&TfrmCadAuto::btnOperRespAfterPesq);
    btnNovoGrupoBem->OnBeforePesq = pesq(&TfrmCadAuto::btnNovoGrupoBemBeforePesq);
    btnNovoGrupoBem->OnAfterPesq = pesq(&TfrmCadAuto::btnNovoGrupoBemAfterPesq);
    btnNovoTipoDep->OnBeforePesq = pesq(&TfrmCadAuto::btnNovoTipoDepBeforePesq);
    btnNovoTipoDep->OnAfterPesq = pesq(&TfrmCadAuto::btnNovoTipoDepAfterPesq);

    // Code fields come in pairs of events: a change drops what belonged to the old code, and
    // leaving the field checks the new one.
    dbeCdTipoOper->OnExit = click(&TfrmCadAuto::dbeCdTipoOperExit);
    dbeCdTipoOper->OnChange = click(&TfrmCadAuto::dbeCdTipoOperChange);
    dbeCDMOTIVOOPER->OnExit = click(&TfrmCadAuto::dbeCDMOTIVOOPERExit);
    dbeCDMOTIVOOPER->OnChange = click(&TfrmCadAuto::dbeCDMOTIVOOPERChange);
    dbeCdOperResp->OnExit = click(&TfrmCadAuto::dbeCdOperRespExit);
    dbeCdOperResp->OnChange = click(&TfrmCadAuto::dbeCdOperRespChange);
    depData->OnExit = click(&TfrmCadAuto::depDataExit);
    // The new group is checked, and its name cleared, also from the remaining life and value.
    for (TEdit* e : {dbeCdNovoGrupo, dbeVdUtil, dbeVrRes}) {
        e->OnExit = click(&TfrmCadAuto::dbeCdNovoGrupoExit);
        e->OnChange = click(&TfrmCadAuto::dbeCdNovoGrupoChange);
    }
    dbeCdTipoDepNovo->OnExit = click(&TfrmCadAuto::dbeCdTipoDepNovoExit);
    dbeCdTipoDepNovo->OnChange = click(&TfrmCadAuto::dbeCdTipoDepNovoChange);

    // The key comes by reference, so the handler can discard it; that differs from the events
    // click binds, hence the separate lambda.
    cbbTpOper->OnKeyPress = [this](TControl& s, char32_t& k) { cbbTpOperKeyPress(s, k); };
    for (TEdit* e : {dbeVdUtil, dbeVrRes})
        e->OnKeyPress = [this](TControl& s, char32_t& k) { dbeVdUtilKeyPress(s, k); };
}

// The shared pointer is compared first because a newer screen may already have taken its place,
// and that one must stay reachable.
TfrmCadAuto::~TfrmCadAuto() {
    // Destroyed without a close (the application's teardown): no one may reach it afterwards.
    if (Cli_zep00701::frmCadAuto == this)
        Cli_zep00701::frmCadAuto = nullptr;
}

// The base class runs first so that the action set below is the one that stands. The lists are
// shared and outlive the screen, so they are emptied by hand.
void TfrmCadAuto::FormClose(TForm& sender, TCloseAction& action) {
    TfrmRotiGeral::FormClose(sender, action);
    for (std::string* s :
         {&Cli_zep00701::stListaGrupo, &Cli_zep00701::stListaBem, &Cli_zep00701::stListaFil})
        s->clear();
    // Released, not destroyed here: the close may come from inside this screen's own handler.
    action = caFree;
    // Cleared already at the close, although the object lives a little longer: a new screen can be
    // registered meanwhile, and the destructor of this one then leaves it alone.
    if (Cli_zep00701::frmCadAuto == this)
        Cli_zep00701::frmCadAuto = nullptr;
}

// Read from the transfer screen's field on each call; no copy is kept that could differ from it.
std::string TfrmCadAuto::Empresa() const {
    return TransferScreen().medCdEmpresa->Text();
}

// A new call object each time over the borrowed connection, which must outlast it.
zep::TTransferContabilServer TfrmCadAuto::Server() const {
    return zep::TTransferContabilServer(TransferConnection());
}

TNetConnection& TfrmCadAuto::TransferConnection() const {
    return *TransferScreen().netTransferContabil;
}

// The focus moves first because MensErro with Abort does not come back. A null focus is allowed
// and shows just the message.
void TfrmCadAuto::Refuse(TWinControl* focus, const char* key) {
    // The message must reach the operator even when the control cannot take the focus now.
    if (focus && focus->CanFocus())
        focus->SetFocus();
    Consiste::MensErro(msgPadrao->Msg(key), Consiste::TAfterError::Abort);
    // Keeps the promise of [[noreturn]]: returning from such a function is undefined behaviour.
    throw std::logic_error("MensErro returned after an abort"); // not reached
}

// Binds the control now and takes the message key later, so a check can refuse without knowing
// which field it serves. Use the result only while the screen and the control exist.
std::function<void(const char*)> TfrmCadAuto::RefuseAt(TWinControl* focus) {
    return [this, focus](const char* key) { Refuse(focus, key); };
}

bool TfrmCadAuto::ExisteItem(const std::string& newGroup, const std::string& asset,
                             const std::string& company) {
    zep::TTransferContabilServer server = Server();
    // With Abort, a failed call or refused reply does not return here, so the number below is read
    // from an accepted reply.
    const TRemoteValue reply =
        Consiste::CheckResultServ([&] { return server.GetIxisteItem(newGroup, asset, company); },
                                  Consiste::TAfterError::Abort);
    // Any number above zero counts as registered: 2 gives true, 0 gives false.
    return reply.Number() > 0;
}
