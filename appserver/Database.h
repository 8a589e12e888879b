#pragma once
/// The server's connection to its database: SQLite (a file) or PostgreSQL.
///
/// Statements use positional parameters written as '?'; values are always bound, never spliced
/// into the text. Results come back as plain values: texts, numbers (integers included) and
/// empty values; PostgreSQL gives timestamps as date-times, SQLite gives them as the ISO-8601 texts
/// it stores (see DateOf).

#include "appserver/Dialect.h"
#include "db/Migrations.h"
#include "platform/data/Value.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Transaction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zep::server {

/// The products the server runs on are the platform's.
using TProduct = plat::TDbProduct;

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

/// A failure reported by the database, as the server reads it: the statement's context added and
/// the constraint's and column's names upper-cased. Like every database failure its message is
/// for the log; whoever answers an operator translates it from Kind and Constraint (AppServer's
/// last resort, or a method that knows better).
class EDbError : public plat::EDatabaseFailure {
public:
    using TKind = plat::TSqlErrorKind;
    EDbError(TKind kind, const std::string& message, std::string constraint = {},
             std::string column = {})
        : plat::EDatabaseFailure(message), kind_(kind), constraint_(std::move(constraint)),
          column_(std::move(column)) {}
    TKind Kind() const override { return kind_; }
    /// Upper-case name of the violated constraint, when the product names it.
    const std::string& Constraint() const { return constraint_; }
    /// Upper-case name of the column, for NOT NULL violations.
    const std::string& Column() const { return column_; }

private:
    TKind kind_;
    std::string constraint_;
    std::string column_;
};

/// Rethrows the SQL layer's failure being handled as EDbError, `context` (the statement) in its
/// message for the log; anything else passes as it is. Must be called from a catch block.
[[noreturn]] void RethrowAsDbError(std::string_view context);

/// Runs `f` with the SQL layer's failures as EDbError: for work on Connection() directly, such as
/// a transaction's begin and commit.
template <typename F> auto WithDbErrors(std::string_view context, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const plat::ESqlError&) {
        RethrowAsDbError(context);
    }
}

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
    /// How this product writes what differs between products.
    TDialect Dialect() const { return TDialect(product_); }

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

    /// The platform's connection underneath, for what the server adds nothing to. Its failures
    /// are ESqlError; WithDbErrors turns them into EDbError.
    plat::TDbConnection& Connection() { return *conn_; }

    /// A transaction that will write: on SQLite it takes the write lock at once (BEGIN
    /// IMMEDIATE), since a deferred read-then-write fails once another connection has committed
    /// a write. Rolls back unless committed.
    plat::TTransaction WriteTransaction() {
        return WithDbErrors("begin", [&] {
            return plat::TTransaction(*conn_, plat::TTransaction::TMode::Immediate);
        });
    }
    /// Refreshes the planner's statistics of the tables after a bulk write, so the next reads
    /// are planned for the rows now there (PostgreSQL; SQLite's plans need none). Outside a
    /// transaction.
    void Analyze(const std::vector<std::string_view>& tables);
    /// Rolls back a transaction left open (a failed rollback); never throws.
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

} // namespace zep::server
