/*
 * Puts the server's error type over one platform connection. Query and QueryOne are built on
 * QueryEach, while scripts, changes and bulk inserts run through Guarded; on failure both ways end
 * in RethrowAsDbError, which adds the statement or table to the message. Open reports a failure to
 * connect or to set the connection up as kind Connection. InTransaction and SetDeadline go
 * straight to the connection, without translation.
 */
#include "appserver/Database.h"

#include "platform/data/Format.h"
#include "platform/sql/Connection.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace zep::server {

namespace {

using TKind = EDbError::TKind;

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/// Runs a call on the connection with its failures as EDbError.
template <typename F> auto Guarded(std::string_view context, F&& f) {
    try {
        return f();
    } catch (...) {
        RethrowAsDbError(context);
    }
}

} // namespace

// The bare throw raises the exception in hand again so that the inner catch can sort it by type;
// whatever is not an ESqlError leaves unchanged. With no exception being handled, that throw would
// end the program.
[[noreturn]] void RethrowAsDbError(std::string_view context) {
    const std::string prefix = std::string(context) + ": ";
    try {
        throw;
    } catch (const plat::ESqlError& e) {
        const TKind kind = e.Kind();
        std::string column = Upper(e.Column());
        // SQLite names a NOT NULL column with its table ("T.C").
        if (const auto dot = column.rfind('.'); kind == TKind::NotNull && dot != std::string::npos)
            column.erase(0, dot + 1);
        throw EDbError(kind, prefix + e.what(), Upper(e.Constraint()), std::move(column));
    }
}

TDatabase::TDatabase(TProduct product, std::unique_ptr<plat::TDbConnection> conn)
    : product_(product), conn_(std::move(conn)) {}

TDatabase::~TDatabase() = default;

std::unique_ptr<TDatabase> TDatabase::Open(const TDbSettings& settings) {
    // SQLite gets its busy timeout and durability setting here, PostgreSQL its time zone and
    // statement timeout. A negative timeout is raised to 0, which PostgreSQL reads as no limit.
    auto open = [&]() -> std::unique_ptr<plat::TDbConnection> {
        if (settings.Product == TProduct::SQLite) {
            auto conn = plat::OpenSQLite(settings.Path);
            conn->SetBusyTimeout(settings.BusyTimeoutMs);
            // A committed write of the server must survive a power cut, not only a crash.
            conn->ExecScript("PRAGMA synchronous = FULL");
            return conn;
        }
        // The deadline of a call interrupts the statement running when it passes; the statement
        // timeout also bounds statements of work outside calls.
        return plat::OpenPostgreSQL(settings.ConnInfo,
                                    "SET TimeZone = 'UTC'; SET statement_timeout = " +
                                        std::to_string(std::max(0, settings.StatementTimeoutMs)));
    };
    try {
        // The constructor is private, so make_unique could not call it.
        return std::unique_ptr<TDatabase>(new TDatabase(settings.Product, open()));
    } catch (const plat::EDatabaseFailure& e) {
        throw EDbError(TKind::Connection, e.what());
    }
}

void TDatabase::ExecScript(std::string_view sql) {
    Guarded("script", [&] { conn_->ExecScript(sql); });
}

void TDatabase::QueryEach(std::string_view sql, const std::vector<plat::TValue>& params,
                          const std::function<void(const TRow&)>& row) {
    // The caller's own failures pass as they are; only the database's are translated.
    std::exception_ptr fromRow;
    try {
        conn_->QueryEach(sql, params, [&](const TRow& r) {
            try {
                row(r);
            } catch (...) {
                // Kept before it crosses the connection's code, so the original comes out even if
                // that code replaces it. It also keeps a database error raised inside `row` by
                // another statement from being reported under this statement's text.
                fromRow = std::current_exception();
                throw;
            }
        });
    } catch (...) {
        if (fromRow)
            std::rethrow_exception(fromRow);
        RethrowAsDbError(sql);
    }
}

std::int64_t TDatabase::Exec(std::string_view sql, const std::vector<plat::TValue>& params) {
    return Guarded(sql, [&] { return conn_->ExecuteValues(sql, params); });
}

void TDatabase::InsertRows(std::string_view table, const std::vector<std::string>& columns,
                           const std::vector<TRow>& rows) {
    Guarded(table, [&] { conn_->InsertRows(table, columns, rows); });
}

// Two tables give "ANALYZE A, B"; an empty list gives a bare "ANALYZE", which covers the whole
// database.
void TDatabase::Analyze(const std::vector<std::string_view>& tables) {
    if (product_ != TProduct::PostgreSQL)
        return;
    std::string sql = "ANALYZE";
    for (std::size_t i = 0; i < tables.size(); ++i) {
        sql += i ? ", " : " ";
        sql += tables[i];
    }
    ExecScript(sql);
}

void TDatabase::Rollback() noexcept {
    // InTransaction stands inside the try too, because an exception leaving a noexcept function
    // ends the program.
    try {
        if (conn_->InTransaction())
            conn_->Rollback();
    } catch (...) {
        // The next Begin rolls back again; the failure that led here is the one to report.
    }
}

bool TDatabase::InTransaction() const {
    return conn_->InTransaction();
}

void TDatabase::SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    conn_->SetDeadline(deadline);
}

std::vector<TRow> TDatabase::Query(std::string_view sql, const std::vector<plat::TValue>& params) {
    std::vector<TRow> rows;
    QueryEach(sql, params, [&](const TRow& r) { rows.push_back(r); });
    return rows;
}

// Every row is still read and those after the first are dropped, so the statement itself should
// narrow the result. Without an ORDER BY, which row comes first is up to the database.
std::optional<TRow> TDatabase::QueryOne(std::string_view sql,
                                        const std::vector<plat::TValue>& params) {
    std::optional<TRow> first;
    QueryEach(sql, params, [&](const TRow& r) {
        if (!first)
            first = r;
    });
    return first;
}

plat::TValue TDatabase::DateOf(const plat::TValue& stored) {
    // An empty text becomes Null instead of going to the parser; date-times and Null pass through
    // unchanged.
    if (stored.IsText()) {
        if (stored.TextView().empty())
            return {};
        return plat::TValue(plat::IsoToDateTime(stored.TextView()));
    }
    return stored;
}

} // namespace zep::server
