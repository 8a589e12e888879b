#pragma once
/// Tests that need PostgreSQL read its libpq connection string from ZEP_TEST_PG and are skipped,
/// with the reason shown, when it is unset. scripts/test always sets it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zeptest {

inline std::string PgConnString() {
    const char* s = std::getenv("ZEP_TEST_PG");
    return s ? std::string(s) : std::string();
}

} // namespace zeptest

/// Skips the current test when no PostgreSQL server was given.
#define ZEP_REQUIRE_PG()                                                                           \
    do {                                                                                           \
        if (::zeptest::PgConnString().empty())                                                     \
            GTEST_SKIP() << "ZEP_TEST_PG is not set: no PostgreSQL server for this test "          \
                            "(scripts/test starts one)";                                           \
    } while (0)
