#include "batch/CadAuto.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "catalog/Catalogs.h"
#include "library/Consiste.h"
#include "server/TransferContabilServer.h"

#include <stdexcept>

using namespace plat;

TfrmCadAuto::TfrmCadAuto() {
    SetCaption("Cadastramento Automático");
    lblCodTela->SetCaption("ZEP00701");
    zep::LoadCadAutoMessages(*msgPadrao);
}

bool TfrmCadAuto::ExisteItem(const std::string& newGroup, const std::string& asset,
                             const std::string& company) {
    TfrmTransfContabil* transfer = Cli_zep00700::frmTransfContabil;
    if (!transfer)
        throw std::logic_error("the transfer existence check needs the accounting-transfer "
                               "screen's connection");
    zep::TTransferContabilServer server(*transfer->netTransferContabil);
    const TRemoteValue reply =
        Consiste::CheckResultServ([&] { return server.GetIxisteItem(newGroup, asset, company); },
                                  Consiste::TAfterError::Abort);
    return reply.Number() > 0;
}
