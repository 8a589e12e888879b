#pragma once
// The transfer screen against a real zep-server process: a freshly migrated and seeded demo
// database of one product, the server started on it, the screen's shared connection to the same
// database as the shell opens it, and the operator logged in as the shell logs in.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "library/Oribal.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedInteraction.h"
#include "platform/net/NetConnection.h"
#include "platform/sql/Connection.h"
#include "tests/support/PgTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace transftest {

/// Over each database product the server and the screen's shared connection run on.
class TServerScreenFixture : public ::testing::TestWithParam<zep::server::TProduct> {
protected:
    static constexpr const char* kPassword = "senha-de-teste";
    static constexpr const char* kOperator = "000000000001";

    /// Seeds the demo data with this many assets per company and starts the server on it.
    /// `serverArgs`: more options of the server's command line.
    void StartServer(int assetsFirstCompany, int assetsSecondCompany,
                     std::vector<std::string> serverArgs = {}) {
        if (GetParam() == zep::server::TProduct::PostgreSQL)
            ZEP_REQUIRE_PG();
        database = std::make_unique<zeptest::TTestDatabase>(GetParam());
        zeptest::MigrateAndSeed(*database, assetsFirstCompany, assetsSecondCompany, kPassword);
        server = std::make_unique<zeptest::TServerProcess>(ZEP_SERVER_BINARY, *database,
                                                           std::move(serverArgs));
        const zep::server::TDbSettings& settings = database->Settings();
        const bool sqlite = GetParam() == zep::server::TProduct::SQLite;
        sql = sqlite ? plat::OpenSQLite(settings.Path) : plat::OpenPostgreSQL(settings.ConnInfo);
        // As the shell connects: the file read-only, the desktop's role on PostgreSQL, so a
        // screen reading what the desktop may not fails here as it would for the operator.
        desktop = plat::OpenDesktopDatabase(sqlite ? settings.Path
                                                   : settings.ConnInfo + " user=zep_desktop");
    }

    /// Logs the operator in on the server and sets the login values and the shared database
    /// connection, as the shell does.
    void LogIn() {
        plat::TTransportSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = server->Port();
        const plat::TLoginReply login = plat::LoginToServer(settings, kOperator, kPassword);
        Oribal::TLoginValues v;
        v.Host = settings.Host;
        v.Port = settings.Port;
        v.Operador = login.Operator;
        v.NomeOperador = login.Name;
        v.Session = login.Token;
        Oribal::SetLogin(v);
        Oribal::SetDatabase(desktop.get());
    }

    void TearDown() override {
        plat::Application().Reset();
        Oribal::SetDatabase(nullptr);
        Cli_zep00700::boIdCriado = false;
    }

    std::unique_ptr<zeptest::TTestDatabase> database;
    std::unique_ptr<zeptest::TServerProcess> server; ///< started on the seeded database
    std::unique_ptr<plat::TDbConnection> sql;        ///< the test's own, reading what was stored
    std::unique_ptr<plat::TDbConnection> desktop;    ///< the screens' shared connection
    plat::TScriptedInteraction port;
    TfrmTransfContabil* S = nullptr;
};

} // namespace transftest
