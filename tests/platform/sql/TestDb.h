#pragma once
/// A connection per database product for the suites that run on both, each PostgreSQL one in a
/// schema of its own so parallel test processes never meet.

#include "platform/sql/Connection.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unistd.h>

namespace plat {

/// Test names read "SQLite" and "PostgreSQL" rather than bytes.
inline void PrintTo(TDbProduct p, std::ostream* os) {
    *os << ProductName(p);
}

} // namespace plat

namespace zeptest {

/// Opens `product` in SetUp (skipping PostgreSQL without a server) and drops it in TearDown.
class TDbTest : public ::testing::TestWithParam<plat::TDbProduct> {
protected:
    void SetUp() override {
        if (GetParam() == plat::TDbProduct::SQLite) {
            db = plat::OpenSQLite(":memory:");
            return;
        }
        ZEP_REQUIRE_PG();
        db = plat::OpenPostgreSQL(PgConnString());
        static std::atomic<int> counter{0};
        schema_ = "zt_sql_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
                  std::to_string(std::random_device{}() % 100000);
        db->ExecScript("CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
        db->ExecScript(std::string(plat::PostgresInstrFunctionSql()));
    }

    void TearDown() override {
        if (db && !schema_.empty()) {
            db->Rollback();
            db->ExecScript("DROP SCHEMA " + schema_ + " CASCADE");
        }
    }

    std::unique_ptr<plat::TDbConnection> db;

private:
    std::string schema_;
};

inline std::string ProductCaseName(const ::testing::TestParamInfo<plat::TDbProduct>& info) {
    return std::string(plat::ProductName(info.param));
}

} // namespace zeptest

/// Runs a TDbTest suite on both products.
#define ZEP_INSTANTIATE_ON_BOTH_PRODUCTS(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Products, Suite,                                                                           \
        ::testing::Values(plat::TDbProduct::SQLite, plat::TDbProduct::PostgreSQL),                 \
        ::zeptest::ProductCaseName)
