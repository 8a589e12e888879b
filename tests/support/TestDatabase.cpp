/*
 * Gives a test a throwaway database and removes it again. The constructor sets either the folder
 * (SQLite) or the schema name (PostgreSQL), and the destructor picks its clean-up by which of the
 * two is not empty. Everything else works from the settings the constructor filled: connections
 * open with them and Url() words them for the server. MigrateAndSeed creates the tables before it
 * seeds them.
 */
#include "tests/support/TestDatabase.h"

#include "appserver/DemoData.h"
#include "appserver/Schema.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zeptest {

using zep::server::TProduct;

TTestDatabase::TTestDatabase(TProduct product) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter the databases of one
    // process, as in 4711_1 and 4711_2.
    const std::string unique = std::to_string(getpid()) + "_" + std::to_string(++counter);
    settings_.Product = product;
    if (product == TProduct::SQLite) {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/zep-appserver-test.XXXXXX";
        folder_ = mkdtemp(pattern);
        settings_.Path = folder_ + "/zep.db";
        return;
    }
    schema_ = "zt_" + unique;
    zep::server::TDbSettings admin;
    admin.Product = product;
    admin.ConnInfo = PgServer();
    zep::server::TDatabase::Open(admin)->ExecScript("CREATE SCHEMA " + schema_);
    // Each connection opened with these settings starts in the schema, so unqualified table names
    // resolve there.
    settings_.ConnInfo = PgServer() + " options='-c search_path=" + schema_ + "'";
}

TTestDatabase::~TTestDatabase() {
    try {
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        } else if (!schema_.empty()) {
            zep::server::TDbSettings admin;
            admin.Product = TProduct::PostgreSQL;
            admin.ConnInfo = PgServer();
            // CASCADE drops the schema's tables with it; without it PostgreSQL refuses to drop a
            // schema that is not empty.
            zep::server::TDatabase::Open(admin)->ExecScript("DROP SCHEMA " + schema_ + " CASCADE");
        }
    } catch (...) {
        // A leftover temporary schema or folder is harmless; a throwing destructor is not.
    }
}

std::string TTestDatabase::Url() const {
    return settings_.Product == TProduct::SQLite ? "sqlite:" + settings_.Path
                                                 : "postgresql:" + settings_.ConnInfo;
}

std::string TTestDatabase::PgServer() {
    const char* s = std::getenv("ZEP_TEST_PG");
    return s ? s : "";
}

std::unique_ptr<zep::server::TDatabase> MigrateAndSeed(const TTestDatabase& db,
                                                       int assetsFirstCompany,
                                                       int assetsSecondCompany,
                                                       const std::string& password) {
    auto conn = db.Connect();
    zep::server::Migrate(*conn);
    zep::server::TDemoOptions options;
    options.AssetsFirstCompany = assetsFirstCompany;
    options.AssetsSecondCompany = assetsSecondCompany;
    options.Password = password;
    zep::server::SeedDemo(*conn, options);
    return conn;
}

} // namespace zeptest
