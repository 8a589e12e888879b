// A database that goes down: every call answers in Portuguese, naming neither the driver's
// words nor the database's address.

#include "tests/appserver/TestServer.h"

#include "server/ServerContract.h"
#include "tests/platform/sql/FreezingProxy.h"

#include <gtest/gtest.h>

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

} // namespace
