#pragma once
/// A seeded database of either product with the server's handler in this process, reached
/// through the in-process transport (the same encoding and dispatch as over TCP).

#include "appserver/AppServer.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/InProcessTransport.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestParams.h"

#include <memory>
#include <string>
#include <vector>

namespace zeptest {

/// Password of every seeded operator in the tests.
inline constexpr const char* kTestPassword = "senha-de-teste";

class TModuleClient {
public:
    /// Seeds the demo data (with `assets` assets in company 01) and logs in as operator 1.
    explicit TModuleClient(zep::server::TProduct product, int assets = 40);
    /// A second server on the same database, as another process would be.
    TModuleClient(const TModuleClient& sameDatabase, zep::server::TServerSettings settings);

    plat::TCallReply Call(const std::string& method, std::vector<plat::TRemoteValue> args,
                          std::vector<std::size_t> byRef = {});
    /// Calls and loads the packet of the reply into a new client dataset.
    std::unique_ptr<plat::TClientDataSet> Load(const std::string& method,
                                               std::vector<plat::TRemoteValue> args,
                                               std::vector<std::size_t> byRef = {});

    zep::server::TDatabase& Db() { return *db_; }
    zep::server::TAppServer& Server() { return *server_; }
    plat::ITransport& Transport() { return *transport_; }
    const std::string& Token() const { return token_; }
    const TTestDatabase& Database() const { return *database_; }

private:
    void Connect();

    std::shared_ptr<TTestDatabase> database_;
    std::unique_ptr<zep::server::TDatabase> db_;
    std::unique_ptr<zep::server::TAppServer> server_;
    std::unique_ptr<plat::ITransport> transport_;
    std::string token_;
};

/// Shorthands for call arguments.
inline plat::TRemoteValue Txt(std::string s) {
    return plat::TRemoteValue::FromText(std::move(s));
}
inline plat::TRemoteValue Empty() {
    return {};
}
inline plat::TRemoteValue Pkt(std::string json) {
    return plat::TRemoteValue::FromPacket(std::move(json));
}

/// The message of the error a call raises, or "" when it succeeds.
std::string ErrorOf(const std::function<void()>& call);

} // namespace zeptest
