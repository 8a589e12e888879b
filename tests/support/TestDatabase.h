#pragma once
/// Test databases for both products: an SQLite file in a temporary folder, or a schema of its own
/// on the PostgreSQL server of ZEP_TEST_PG, so parallel test processes never share tables.

#include "appserver/Database.h"

#include <memory>
#include <string>

namespace zeptest {

/// Settings of a fresh, empty database of the product; removed again by the destructor.
class TTestDatabase {
public:
    explicit TTestDatabase(zep::server::TProduct product);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    const zep::server::TDbSettings& Settings() const { return settings_; }
    /// A new connection.
    std::unique_ptr<zep::server::TDatabase> Connect() const {
        return zep::server::TDatabase::Open(settings_);
    }
    /// The database as the server's --database option names it.
    std::string Url() const;
    /// The PostgreSQL server given by ZEP_TEST_PG, or "" when none.
    static std::string PgServer();

private:
    zep::server::TDbSettings settings_;
    std::string folder_;
    std::string schema_;
};

/// Migrates the database and seeds the demo data, with this many assets in each of the two demo
/// companies and `password` for every demo operator. Returns the connection it used.
std::unique_ptr<zep::server::TDatabase> MigrateAndSeed(const TTestDatabase& db,
                                                       int assetsFirstCompany,
                                                       int assetsSecondCompany,
                                                       const std::string& password);

} // namespace zeptest
