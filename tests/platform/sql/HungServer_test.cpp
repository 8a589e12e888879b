// A PostgreSQL server that stops answering (frozen, or a network that swallows packets) must
// not hold a caller past its deadline.

#include "platform/sql/Connection.h"
#include "tests/platform/sql/FreezingProxy.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;
using test::ListenLoopback;
using test::PortOf;
using test::TFreezingProxy;

TEST(PostgreSQLHung, AStatementOnAFrozenServerEndsAtItsDeadline) {
    ZEP_REQUIRE_PG();
    TFreezingProxy proxy(PortOf(zeptest::PgConnString()));
    auto db = OpenPostgreSQL(zeptest::PgConnString() +
                             " host=127.0.0.1 port=" + std::to_string(proxy.Port()));
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));
    proxy.Freeze();
    for (bool inTransaction : {false, true}) {
        const auto start = Clock::now();
        db->SetDeadline(start + std::chrono::milliseconds(300));
        try {
            if (inTransaction)
                db->Begin();
            db->Query("SELECT 1 AS UM");
            FAIL() << "a frozen server answered";
        } catch (const ESqlError& e) {
            // Out of time, or (once the hung connection was closed) unable to connect again.
            EXPECT_TRUE(e.Kind() == TSqlErrorKind::Timeout || e.Kind() == TSqlErrorKind::Connection)
                << e.what();
        }
        db->Rollback();
        db->SetDeadline(std::nullopt);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));
    }
}

TEST(PostgreSQLHung, ConnectingToAServerThatNeverAnswersGivesUp) {
    std::uint16_t port = 0;
    const int silent = ListenLoopback(port); // accepts into its backlog, never answers
    const auto start = Clock::now();
    EXPECT_THROW(OpenPostgreSQL("host=127.0.0.1 dbname=x port=" + std::to_string(port)), ESqlError);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(9));
    ::close(silent);
}

} // namespace
} // namespace plat
