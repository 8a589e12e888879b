/*
 * Turns a suite's product parameter into the readable suffix of its test names.
 */
#include "tests/appserver/TestParams.h"

namespace zeptest {

std::string ProductName(const testing::TestParamInfo<zep::server::TProduct>& info) {
    return info.param == zep::server::TProduct::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace zeptest
