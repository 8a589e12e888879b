// A database that goes down: every call answers in Portuguese, naming neither the driver's
// words nor the database's address.

#include "tests/appserver/TestServer.h"

#include "server/ServerContract.h"
#include "tests/platform/sql/FreezingProxy.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zeptest;
using zep::server::TProduct;

namespace {

TEST(DatabaseOutage, EveryCallAnswersInPortugueseWithoutTheDriversDetail) {
    if (TTestDatabase::PgServer().empty())
        GTEST_SKIP() << "ZEP_TEST_PG is not set: no PostgreSQL server for this test";
    TModuleClient seeded(TProduct::PostgreSQL, 3);
    plat::test::TFreezingProxy proxy(plat::test::PortOf(TTestDatabase::PgServer()));
    zep::server::TServerSettings settings;
    settings.Database = seeded.Database().Settings();
    settings.Database.ConnInfo += " host=127.0.0.1 port=" + std::to_string(proxy.Port());
    // Every call reads its session from the database, as it does once the session's time in
    // memory has passed, so each one meets the outage.
    settings.SessionRecheckMs = 0;
    zep::server::TAppServer server(settings);
    plat::TInProcessTransport t(server);
    t.Connect();
    const std::string token = t.Login("000000000001", kTestPassword).Token;
    t.OpenModule(token, std::string(zep::kServerName));
    const plat::TCallRequest types{"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}};
    ASSERT_NO_THROW(t.Call(token, types));

    proxy.Sever();
    const std::string unreachable = "O banco de dados do servidor de aplicação está inacessível.";
    EXPECT_EQ(ErrorOf([&] { t.Call(token, types); }), unreachable);
    EXPECT_EQ(ErrorOf([&] { t.OpenModule(token, std::string(zep::kServerName)); }), unreachable);
    EXPECT_EQ(ErrorOf([&] { t.Login("000000000001", kTestPassword); }), unreachable);
    EXPECT_EQ(ErrorOf([&] { t.Logout(token); }), unreachable);
}

// A login whose database hangs is answered, with the reason, before the connection's login
// timeout closes the connection unanswered.
TEST(DatabaseOutage, ALoginOnAHungDatabaseIsAnsweredWithinTheLoginTimeout) {
    if (TTestDatabase::PgServer().empty())
        GTEST_SKIP() << "ZEP_TEST_PG is not set: no PostgreSQL server for this test";
    TModuleClient seeded(TProduct::PostgreSQL, 3);
    plat::test::TFreezingProxy proxy(plat::test::PortOf(TTestDatabase::PgServer()));
    TServerProcess server(ZEP_SERVER_BINARY,
                          seeded.Database().Url() +
                              " host=127.0.0.1 port=" + std::to_string(proxy.Port()),
                          {"--login-timeout-ms", "8000", "--workers", "1"});
    server.SetPassword(kTestPassword);
    // The database connection the next login takes is open already: only the hang is timed.
    server.Client();
    proxy.Freeze();
    plat::TTransportSettings s;
    s.Port = server.Port();
    plat::TTcpTransport t(s);
    t.Connect();
    const auto start = std::chrono::steady_clock::now();
    try {
        t.Login("000000000001", kTestPassword);
        ADD_FAILURE() << "a login on a hung database succeeded";
    } catch (const plat::ETransportError& e) {
        ADD_FAILURE() << "closed unanswered: " << e.what();
    } catch (const plat::ERemoteError& e) {
        EXPECT_NE(std::string(e.what()).find("tempo limite"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

} // namespace
