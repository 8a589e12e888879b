#pragma once
/// Test databases for both products: an SQLite file in a temporary folder, or a schema of its own
/// on the PostgreSQL server of ZEP_TEST_PG, so parallel test processes never share tables.

#include "appserver/Database.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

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

private:
    zep::server::TDbSettings settings_;
    std::string folder_;
    std::string schema_;
};

/// The products a suite runs over; PostgreSQL only when ZEP_TEST_PG is set (else the case skips).
std::string ProductName(const testing::TestParamInfo<zep::server::TProduct>& info);

/// Names a case of a (product, case) table: the product, "_", the case's Name.
struct ProductCaseName {
    template <class Case>
    std::string operator()(
        const testing::TestParamInfo<std::tuple<zep::server::TProduct, Case>>& info) const {
        return std::string(std::get<0>(info.param) == zep::server::TProduct::SQLite ? "SQLite_"
                                                                                    : "PostgreSQL_") +
               std::get<1>(info.param).Name;
    }
};

/// Both products, for INSTANTIATE_TEST_SUITE_P.
inline auto BothProducts() {
    return testing::Values(zep::server::TProduct::SQLite, zep::server::TProduct::PostgreSQL);
}

} // namespace zeptest

/// Skips a PostgreSQL case when no server was given.
#define ZEP_SKIP_UNLESS_PRODUCT(product)                                                        \
    do {                                                                                        \
        if ((product) == ::zep::server::TProduct::PostgreSQL)                                   \
            ZEP_REQUIRE_PG();                                                                   \
    } while (0)
