#pragma once
/// One suite over both database products: parameters, case names, and the skip when no
/// PostgreSQL server was given.

#include "appserver/Database.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

namespace plat {
/// Test output names the product instead of dumping its bytes.
inline void PrintTo(TDbProduct p, std::ostream* os) {
    *os << ProductName(p);
}
} // namespace plat

namespace zeptest {

/// The products a suite runs over; PostgreSQL only when ZEP_TEST_PG is set (else the case skips).
inline std::string ProductName(const testing::TestParamInfo<zep::server::TProduct>& info) {
    return std::string(plat::ProductName(info.param));
}

/// Names a case of a (product, case) table: the product, "_", the case's Name.
struct ProductCaseName {
    template <class Case>
    std::string
    operator()(const testing::TestParamInfo<std::tuple<zep::server::TProduct, Case>>& info) const {
        return std::string(std::get<0>(info.param) == zep::server::TProduct::SQLite
                               ? "SQLite_"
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
#define ZEP_SKIP_UNLESS_PRODUCT(product)                                                           \
    do {                                                                                           \
        if ((product) == ::zep::server::TProduct::PostgreSQL)                                      \
            ZEP_REQUIRE_PG();                                                                      \
    } while (0)
