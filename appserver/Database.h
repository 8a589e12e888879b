#pragma once
/// The server's connection to its database: SQLite (a file) or PostgreSQL.
///
/// Statements use positional parameters written as '?'; values are always bound, never spliced
/// into the text. Results come back as plain values: texts, numbers (integers included) and
/// empty values; PostgreSQL gives timestamps as date-times, SQLite gives them as the ISO-8601 texts
/// it stores (see DateOf).

#include "db/Migrations.h"
#include "platform/data/Value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class TDbConnection;
}

namespace zep::server {

using db::TProduct;

/// Where the database is and how to reach it.
struct TDbSettings {
    TProduct Product = TProduct::SQLite;
    /// SQLite: the database file (created when missing).
    std::string Path;
    /// PostgreSQL: a libpq connection string.
    std::string ConnInfo;
    /// SQLite: how long a statement waits for another connection's write lock.
    int BusyTimeoutMs = 5000;
    /// PostgreSQL: the longest one statement may run (0: no limit); the server sets its call
    /// deadline here.
    int StatementTimeoutMs = 0;
};

/// A failure reported by the database. The message is for the log; callers that answer an
/// operator translate it (Kind and Constraint say what was violated) and never show it as it is.
class EDbError : public plat::EOperatorError {
public:
    enum class TKind { Other, Unique, ForeignKey, Check, NotNull, Busy, Timeout, Connection };
    EDbError(TKind kind, std::string message, std::string constraint = {}, std::string column = {})
        : plat::EOperatorError(std::move(message)), kind_(kind), constraint_(std::move(constraint)),
          column_(std::move(column)) {}
    TKind Kind() const { return kind_; }
    /// Upper-case name of the violated constraint, when the product names it.
    const std::string& Constraint() const { return constraint_; }
    /// Upper-case name of the column, for NOT NULL violations.
    const std::string& Column() const { return column_; }

private:
    TKind kind_;
    std::string constraint_;
    std::string column_;
};

using TRow = std::vector<plat::TValue>;

/// One connection, over the platform's SQL layer. Not thread-safe: the server gives each worker
/// its own.
class TDatabase {
public:
    /// Connects; throws EDbError (Connection) when the database cannot be opened.
    static std::unique_ptr<TDatabase> Open(const TDbSettings& settings);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    TProduct Product() const { return product_; }

    /// Runs a script of statements without parameters (migrations, set-up).
    void ExecScript(std::string_view sql);
    /// Runs one statement and calls `row` for each result row, in order. The row is valid only
    /// during the call; an exception from `row` propagates as it is.
    void QueryEach(std::string_view sql, const std::vector<plat::TValue>& params,
                   const std::function<void(const TRow&)>& row);
    /// Runs one statement that returns no rows; returns the number of rows it changed.
    std::int64_t Exec(std::string_view sql, const std::vector<plat::TValue>& params);
    /// Inserts rows into a table (one value per column, in order) as fast as the product allows:
    /// one prepared statement per row on SQLite, multi-row statements on PostgreSQL.
    void InsertRows(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<TRow>& rows);

    /// Begins a transaction; `write` takes the write lock at once on SQLite (BEGIN IMMEDIATE),
    /// since a deferred read-then-write fails once another connection has committed a write. A
    /// transaction left open (a failed rollback) is rolled back first.
    void Begin(bool write);
    void Commit();
    /// Never throws: a failed rollback leaves a connection that the next Begin resets.
    void Rollback() noexcept;
    bool InTransaction() const;

    /// Statements running after this moment are interrupted with EDbError (Timeout); nullopt
    /// lifts the limit.
    void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline);

    /// All rows of a query.
    std::vector<TRow> Query(std::string_view sql, const std::vector<plat::TValue>& params = {});
    /// The first row, or nullopt.
    std::optional<TRow> QueryOne(std::string_view sql,
                                 const std::vector<plat::TValue>& params = {});

    /// A stored date: a date-time as it is, an ISO-8601 text read back, Null for Null.
    static plat::TValue DateOf(const plat::TValue& stored);

private:
    TDatabase(TProduct product, std::unique_ptr<plat::TDbConnection> conn);

    TProduct product_;
    std::unique_ptr<plat::TDbConnection> conn_;
};

/// Rolls back unless committed.
class TTransaction {
public:
    TTransaction(TDatabase& db, bool write) : db_(db) { db_.Begin(write); }
    ~TTransaction() {
        if (!done_)
            db_.Rollback();
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit() {
        db_.Commit();
        done_ = true;
    }

private:
    TDatabase& db_;
    bool done_ = false;
};

} // namespace zep::server
