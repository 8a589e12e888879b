// Behaviour of the SQLite driver that only a database file shows: WAL, locks between connections.

#include "platform/sql/Connection.h"
#include "platform/sql/Transaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace plat;

namespace {

class SQLiteFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("zep_sql_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                    .string();
        Remove();
        a = OpenSQLite(path_);
        a->ExecScript("CREATE TABLE T (X INTEGER)");
        b = OpenSQLite(path_);
        b->SetBusyTimeout(0);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        Remove();
    }
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_ + suffix);
    }

    std::string path_;
    std::unique_ptr<TDbConnection> a, b;
};

TEST_F(SQLiteFile, FilesAreInWalMode) {
    const auto r = a->Query("PRAGMA journal_mode");
    EXPECT_EQ(r.Rows.at(0).at(0), TValue("wal"));
    // A reader is not blocked by an open write transaction.
    TTransaction t(*a, TTransaction::TMode::Immediate);
    a->Execute("INSERT INTO T VALUES (1)");
    EXPECT_EQ(b->Query("SELECT COUNT(*) FROM T").Rows[0][0], TValue(0));
}

TEST_F(SQLiteFile, ImmediateTransactionHoldsTheWriteLockFromItsStart) {
    TTransaction t(*a, TTransaction::TMode::Immediate);
    a->Query("SELECT COUNT(*) FROM T");
    try {
        b->Execute("INSERT INTO T VALUES (2)");
        FAIL() << "a second writer got in";
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.NativeCode() & 0xff, 5 /* SQLITE_BUSY */) << e.what();
        EXPECT_EQ(e.Kind(), TSqlErrorKind::Busy);
    }
    a->Execute("INSERT INTO T VALUES (1)");
    t.Commit();
    EXPECT_EQ(b->Execute("INSERT INTO T VALUES (2)"), 1);
}

// The failure BEGIN IMMEDIATE avoids: a deferred transaction that read before another
// connection committed cannot write any more, whatever the busy timeout.
TEST_F(SQLiteFile, DeferredReadThenWriteFailsAfterAnotherCommit) {
    TTransaction t(*a);
    a->Query("SELECT COUNT(*) FROM T");
    b->Execute("INSERT INTO T VALUES (2)");
    EXPECT_THROW(a->Execute("INSERT INTO T VALUES (1)"), ESqlError);
}

// A reader beside a writer in WAL mode: it sees what was committed and can change nothing.
TEST_F(SQLiteFile, AReadOnlyConnectionReadsAndCannotWrite) {
    a->Execute("INSERT INTO T (X) VALUES (1)");
    auto reader = OpenSQLiteReadOnly(path_);
    EXPECT_EQ(reader->Query("SELECT COUNT(*) AS N FROM T").Rows.at(0).at(0), TValue(1));
    EXPECT_THROW(reader->Execute("INSERT INTO T (X) VALUES (2)"), ESqlError);
    EXPECT_THROW(reader->ExecScript("CREATE TABLE U (Y INTEGER)"), ESqlError);
    EXPECT_THROW(reader->Execute("PRAGMA journal_mode = DELETE"), ESqlError);
    a->Execute("INSERT INTO T (X) VALUES (3)");
    EXPECT_EQ(reader->Query("SELECT COUNT(*) AS N FROM T").Rows.at(0).at(0), TValue(2));
}

TEST(SQLiteOpen, UnopenableFileIsAnErrorNamingIt) {
    try {
        OpenSQLite("/nonexistent-folder/zep.db");
        FAIL();
    } catch (const ESqlError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/zep.db"), std::string::npos);
        EXPECT_EQ(e.Kind(), TSqlErrorKind::Connection);
    }
}

} // namespace
