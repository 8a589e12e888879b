// Behaviour of the SQLite driver that only a database file shows: WAL, locks between connections.

#include "platform/sql/Connection.h"
#include "platform/sql/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The desktop's connection shows the operator Portuguese whatever the product said, and keeps
// the codes the callers tell failures apart by.
TEST_F(SQLiteFile, TheDesktopsConnectionFailsInPortugueseWithTheProductsKind) {
    auto desktop = OpenDesktopDatabase(path_);
    EXPECT_EQ(desktop->Query("SELECT COUNT(*) AS N FROM T").Rows.at(0).at(0), TValue(0));
    struct TCase {
        const char* Sql;
        TSqlErrorKind Kind;
        const char* Text;
    };
    const TCase cases[] = {
        {"INSERT INTO T (X) VALUES (2)", TSqlErrorKind::Denied, "não permite a esta estação"},
        {"SELECT X FROM NAOEXISTE", TSqlErrorKind::Other, "Falha do banco de dados da empresa"},
    };
    for (const TCase& c : cases) {
        try {
            desktop->Query(c.Sql);
            ADD_FAILURE() << c.Sql;
        } catch (const ESqlError& e) {
            EXPECT_EQ(e.Kind(), c.Kind) << c.Sql;
            EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("no such"), std::string::npos) << e.what();
        }
    }
    try {
        OpenDesktopDatabase("/nonexistent-folder/zep.db");
        ADD_FAILURE();
    } catch (const ESqlError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível abrir o banco de dados da empresa.");
        EXPECT_EQ(e.Kind(), TSqlErrorKind::Connection);
    }
}

// Connections on threads of their own share the file's WAL index under the library's mutexes,
// which are this layer's own: every write lands once and every read sees a whole transaction.
TEST_F(SQLiteFile, ConnectionsOnThreadsOfTheirOwnWriteAndReadInTurn) {
    b.reset();
    constexpr int kThreads = 6, kWrites = 100;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            auto c = OpenSQLite(path_);
            c->SetBusyTimeout(10000);
            for (int w = 0; w < kWrites; ++w) {
                {
                    // Two rows a transaction: a reader sees an even count or a torn write.
                    TTransaction t(*c, TTransaction::TMode::Immediate);
                    c->Execute("INSERT INTO T (X) VALUES (1)");
                    c->Execute("INSERT INTO T (X) VALUES (2)");
                    t.Commit();
                }
                const auto n = c->Query("SELECT COUNT(*) FROM T").Rows.at(0).at(0).Float();
                if (static_cast<long>(n) % 2)
                    torn = true;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(a->Query("SELECT COUNT(*) FROM T").Rows.at(0).at(0), TValue(2 * kThreads * kWrites));
}

// A backup taken while another connection writes holds one committed moment, checks, and serves
// as the database once put in place.
TEST_F(SQLiteFile, ABackupWhileWritingHoldsACommittedMomentAndServesWhenRestored) {
    b.reset();
    a->Execute("INSERT INTO T (X) VALUES (0)");
    a->Execute("INSERT INTO T (X) VALUES (0)");
    const std::string copy = path_ + ".copia";
    std::remove(copy.c_str());
    std::atomic<bool> stop{false};
    std::atomic<int> committed{2};
    std::thread writer([&] {
        auto c = OpenSQLite(path_);
        c->SetBusyTimeout(10000);
        while (!stop) {
            TTransaction t(*c, TTransaction::TMode::Immediate);
            c->Execute("INSERT INTO T (X) VALUES (1)");
            c->Execute("INSERT INTO T (X) VALUES (2)");
            t.Commit();
            committed += 2;
        }
    });
    while (committed < 200)
        std::this_thread::yield();
    const int before = committed;
    BackupSQLite(path_, copy);
    stop = true;
    writer.join();

    auto restored = OpenSQLite(copy);
    const auto n =
        static_cast<int>(restored->Query("SELECT COUNT(*) FROM T").Rows.at(0).at(0).Float());
    EXPECT_EQ(n % 2, 0) << "a torn transaction in the copy";
    EXPECT_GE(n, before);
    EXPECT_LE(n, committed.load());
    restored->Execute("INSERT INTO T (X) VALUES (3)");
    restored.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((copy + suffix).c_str());
}

TEST_F(SQLiteFile, ABackupThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    const std::string copy = path_ + ".d/nao/existe.db";
    EXPECT_THROW(BackupSQLite(path_, copy), ESqlError);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_THROW(BackupSQLite(path_ + ".nenhum", path_ + ".copia2"), ESqlError);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".copia2"));
}

// The mutexes the library is given: a recursive one is entered again by its holder, and any one
// held is refused to another thread until it is left as often as it was entered.
TEST(SQLiteMutexes, RecursiveReentersAndEveryKindExcludesOtherThreads) {
    OpenSQLite(":memory:"); // installs them
    for (const int type : {SQLITE_MUTEX_FAST, SQLITE_MUTEX_RECURSIVE, SQLITE_MUTEX_STATIC_APP1}) {
        SCOPED_TRACE(type);
        sqlite3_mutex* m = sqlite3_mutex_alloc(type);
        ASSERT_NE(m, nullptr);
        const bool recursive = type == SQLITE_MUTEX_RECURSIVE;
        sqlite3_mutex_enter(m);
        if (recursive) {
            EXPECT_EQ(sqlite3_mutex_try(m), SQLITE_OK);
        }
        const auto tryElsewhere = [m] {
            int rc = -1;
            std::thread([&] {
                rc = sqlite3_mutex_try(m);
                if (rc == SQLITE_OK)
                    sqlite3_mutex_leave(m);
            }).join();
            return rc;
        };
        EXPECT_EQ(tryElsewhere(), SQLITE_BUSY);
        if (recursive) {
            sqlite3_mutex_leave(m);
            EXPECT_EQ(tryElsewhere(), SQLITE_BUSY);
        }
        sqlite3_mutex_leave(m);
        EXPECT_EQ(tryElsewhere(), SQLITE_OK);
        // Waiting: a thread that enters while this one holds it gets in once it is left.
        sqlite3_mutex_enter(m);
        std::atomic<bool> in{false};
        std::thread waiter([&] {
            sqlite3_mutex_enter(m);
            in = true;
            sqlite3_mutex_leave(m);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(in);
        sqlite3_mutex_leave(m);
        waiter.join();
        EXPECT_TRUE(in);
        sqlite3_mutex_free(m);
    }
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
