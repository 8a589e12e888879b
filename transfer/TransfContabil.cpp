#include "transfer/TransfContabil.h"

#include "transfer/Cli_zep00700.h"

#include "library/Oribal.h"
#include "platform/data/Format.h"

#include <stdexcept>

using namespace plat;

namespace {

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

TfrmTransfContabil::TfrmTransfContabil() {
    DescribeData();
    DescribeControls();
    netTransferContabil->SetTransportFactory(ScreenTransport());
    netTransferContabil->BeforeConnect = [this](TNetConnection& c) {
        netTransferContabilBeforeConnect(c);
    };
    OnActivate = [this](TControl& s) { FormActivate(s); };
    sbtCadAut->OnClick = [this](TControl& s) { sbtCadAutClick(s); };
    HookFirstHalf();
    HookSecondHalf();
    DoCreate();
}

void TfrmTransfContabil::FormCreate(TControl& sender) {
    TfrmPadraoGrid::FormCreate(sender);
    HabilitaBotao();
    netTransferContabil->SetConnected(true);
    pgcPadrao->SetActivePage(tshPadrao);
    pgcDadosOper->SetActivePage(tshDadosOperacao);
    cdsCtblCapaOpe->FieldByName("CDCONTCTBL").SetEditMask(Oribal::DBPict(2));
    const TDateTime today = TClock::Today();
    depDtInicial->SetDate(today.AddDays(-kDefaultPeriodDays));
    depDtFinal->SetDate(today);
}

void TfrmTransfContabil::FormClose(TForm& sender, TCloseAction& action) {
    netTransferContabil->SetConnected(false);
    Cli_zep00700::boIdCriado = false;
    TfrmPadraoGrid::FormClose(sender, action);
    // Destroyed in any case, whatever close action the base chose.
    Release();
}

void TfrmTransfContabil::FormActivate(TControl&) {}

void TfrmTransfContabil::netTransferContabilBeforeConnect(TNetConnection& sender) {
    sender.SetHost(Oribal::WebURL());
    sender.SetPort(Oribal::WebPort());
    sender.SetToken(Oribal::Sessao());
}

void TfrmTransfContabil::sbtCadAutClick(TControl&) {
    if (!Cli_zep00700::CriaCadAuto)
        throw std::logic_error("the batch registration screen is not part of this package");
    Cli_zep00700::CriaCadAuto();
}
