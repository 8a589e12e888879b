#include "tests/appserver/TestServer.h"

#include "appserver/TransferModule.h"
#include "appserver/detail/Log.h"
#include "server/ServerContract.h"

namespace zeptest {

using namespace zep::server;

TModuleClient::TModuleClient(TProduct product, int assets)
    : database_(std::make_shared<TTestDatabase>(product)) {
    detail::SetLogEnabled(false);
    db_ = MigrateAndSeed(*database_, assets, 5, kTestPassword);
    TServerSettings settings;
    settings.Database = database_->Settings();
    server_ = std::make_unique<TAppServer>(settings);
    Connect();
}

TModuleClient::TModuleClient(const TModuleClient& other, TServerSettings settings)
    : database_(other.database_) {
    db_ = database_->Connect();
    // The next assignment replaces the whole Database part, so the caller's statement timeout is
    // kept aside and put back; other Database values the caller sets are lost.
    const int statementTimeout = settings.Database.StatementTimeoutMs;
    settings.Database = database_->Settings();
    settings.Database.StatementTimeoutMs = statementTimeout;
    server_ = std::make_unique<TAppServer>(settings);
    Connect();
}

void TModuleClient::Connect() {
    transport_ = std::make_unique<plat::TInProcessTransport>(*server_);
    transport_->Connect();
    token_ = transport_->Login("000000000001", kTestPassword).Token;
    transport_->OpenModule(token_, std::string(zep::kServerName));
}

plat::TCallReply TModuleClient::Call(const std::string& method,
                                     std::vector<plat::TRemoteValue> args,
                                     std::vector<std::size_t> byRef) {
    return transport_->Call(token_, plat::TCallRequest{method, std::move(args), std::move(byRef)});
}

std::unique_ptr<plat::TClientDataSet> TModuleClient::Load(const std::string& method,
                                                          std::vector<plat::TRemoteValue> args,
                                                          std::vector<std::size_t> byRef) {
    auto ds = std::make_unique<plat::TClientDataSet>(method);
    ds->SetData(Call(method, std::move(args), std::move(byRef)).Value.Packet());
    return ds;
}

// An error with an empty message looks like success here, and exceptions outside std::exception
// pass through.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace zeptest
