/*
 * Implements the database interface over one SQLite connection, with a cache of prepared
 * statements and an optional deadline as shared state. A query or write takes its statement from
 * the cache or prepares it, binds values by position, steps it, and resets it on leaving the scope
 * so that the next call can reuse it. Engine failures become EDbError, whose kind lets callers
 * tell a broken constraint from a lock or a timeout. The deadline is checked before a statement
 * starts and, through SQLite's progress handler, while it runs.
 */
#include "appserver/detail/Drivers.h"

#include "platform/data/Format.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <unordered_map>

namespace zep::server::detail {
namespace {

using plat::TValue;
using TKind = EDbError::TKind;

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes of
// accented letters can be where char is signed.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/// SQLite names CHECK constraints in its message ("CHECK constraint failed: CK_X") and the
/// columns of UNIQUE and NOT NULL ones ("UNIQUE constraint failed: T.A, T.B").
EDbError MakeError(sqlite3* db, int rc, const std::string& context) {
    // Code and message describe the connection's latest call, so MakeError must run before
    // anything else uses the connection.
    const int ext = sqlite3_extended_errcode(db);
    std::string msg = sqlite3_errmsg(db);
    std::string full = context + ": " + msg;
    // Text after the prefix, in upper case, or empty if the prefix is missing: "UNIQUE constraint
    // failed: T.A, T.B" gives "T.A, T.B".
    auto after = [&](const char* prefix) {
        const auto p = msg.find(prefix);
        return p == std::string::npos ? std::string() : Upper(msg.substr(p + std::strlen(prefix)));
    };
    switch (ext) {
    case SQLITE_CONSTRAINT_CHECK:
        return EDbError(TKind::Check, full, after("failed: "));
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return EDbError(TKind::ForeignKey, full);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return EDbError(TKind::Unique, full, {}, after("failed: "));
    // Only the column is kept: "T.A" becomes "A".
    case SQLITE_CONSTRAINT_NOTNULL: {
        std::string col = after("failed: ");
        const auto dot = col.rfind('.');
        return EDbError(TKind::NotNull, full, {},
                        dot == std::string::npos ? col : col.substr(dot + 1));
    }
    default:
        break;
    }
    // The low byte of an extended code is its primary code, so variants match too:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return EDbError(TKind::Busy, full);
    // An interrupt is what a nonzero answer from Progress produces, hence a timeout.
    if ((rc & 0xff) == SQLITE_INTERRUPT)
        return EDbError(TKind::Timeout, full);
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        return EDbError(TKind::Check, full);
    return EDbError(TKind::Other, full);
}

class TSqliteDatabase final : public TDatabase {
public:
    explicit TSqliteDatabase(const TDbSettings& s) {
        // NOMUTEX means SQLite does not serialize calls on this connection; two threads must not
        // use it at once.
        const int rc = sqlite3_open_v2(
            s.Path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        // A failed open can still leave a handle, which must be closed here because the destructor
        // does not run when a constructor throws. The message is copied first, as it belongs to
        // the handle.
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw EDbError(TKind::Connection,
                           "Não foi possível abrir o banco de dados " + s.Path + ": " + msg);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, s.BusyTimeoutMs);
        // Called about every 1000 virtual machine steps. SQLite keeps the `this` pointer, so the
        // object must stay at its address.
        sqlite3_progress_handler(db_, 1000, &TSqliteDatabase::Progress, this);
        // Foreign key enforcement is a per-connection setting, so it has to be switched on at each
        // open.
        ExecScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;");
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    ~TSqliteDatabase() override {
        for (auto& [sql, st] : cache_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    TProduct Product() const override { return TProduct::SQLite; }

    // Runs several statements in one call, outside the cache and without the deadline check in
    // Prepare. The view is copied because sqlite3_exec needs a terminating zero.
    void ExecScript(std::string_view sql) override {
        char* err = nullptr;
        const std::string text(sql);
        const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
        if (err)
            sqlite3_free(err);
        if (rc != SQLITE_OK)
            throw MakeError(db_, rc, "script");
    }

    // One row buffer is refilled for each result row, so `fn` must copy what it wants to keep. It
    // must not run the same SQL text on this database either: it would get the very statement
    // being stepped here.
    void QueryEach(std::string_view sql, const std::vector<TValue>& params,
                   const std::function<void(const TRow&)>& fn) override {
        sqlite3_stmt* st = Prepare(sql);
        TReset reset{st};
        Bind(st, params, 0);
        const int n = sqlite3_column_count(st);
        TRow row(static_cast<std::size_t>(n));
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                throw MakeError(db_, rc, std::string(sql));
            for (int i = 0; i < n; ++i)
                row[static_cast<std::size_t>(i)] = Column(st, i);
            fn(row);
        }
    }

    // The result counts the rows of the latest INSERT, UPDATE or DELETE, so it means something
    // only after one of those. Rows the statement returns are stepped over and dropped.
    std::int64_t Exec(std::string_view sql, const std::vector<TValue>& params) override {
        sqlite3_stmt* st = Prepare(sql);
        TReset reset{st};
        Bind(st, params, 0);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw MakeError(db_, rc, std::string(sql));
        return sqlite3_changes64(db_);
    }

    // Columns A and B give "INSERT INTO T (A, B) VALUES (?, ?)". No transaction is opened here:
    // when a row fails, undoing the earlier ones is up to the caller's rollback.
    void InsertRows(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<TRow>& rows) override {
        std::string sql = "INSERT INTO " + std::string(table) + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        // One prepared statement stepped once per row.
        sqlite3_stmt* st = Prepare(sql);
        std::size_t n = 0;
        for (const TRow& r : rows) {
            // Single inserts can be too short for the progress handler to notice the deadline, so
            // it is also checked at rows 256, 512 and so on.
            if (++n % 256 == 0 && deadline_ && std::chrono::steady_clock::now() > *deadline_)
                throw EDbError(TKind::Timeout,
                               "deadline passed while inserting into " + std::string(table));
            TReset reset{st};
            Bind(st, r, 0);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                throw MakeError(db_, rc, sql);
        }
    }

    // SQLite rejects a BEGIN inside a transaction, so one left open is rolled back first.
    // IMMEDIATE takes the write lock now, which makes a conflict with another writer show here and
    // not halfway through the work.
    void Begin(bool write) override {
        if (sqlite3_get_autocommit(db_) == 0)
            ExecScript("ROLLBACK");
        ExecScript(write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    void Commit() override { ExecScript("COMMIT"); }
    // SQLite may already have rolled back by itself after an error, hence the test. The result is
    // ignored because nothing may be thrown from here.
    void Rollback() noexcept override {
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

    // The deadline holds for all later statements until it is replaced; an empty value removes it.
    void SetDeadline(std::optional<std::chrono::steady_clock::time_point> d) override {
        deadline_ = d;
    }

private:
    // Resets on every way out, exceptions included. A statement left unreset cannot take new
    // bindings and may hold its locks.
    struct TReset {
        sqlite3_stmt* st;
        ~TReset() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    };

    static int Progress(void* self) {
        auto* me = static_cast<TSqliteDatabase*>(self);
        return me->deadline_ && std::chrono::steady_clock::now() > *me->deadline_ ? 1 : 0;
    }

    // The cache owns the returned statement, so callers must not finalize it. The key is the exact
    // SQL text and nothing is evicted, so values belong in parameters: text that varies per call
    // would add an entry each time.
    sqlite3_stmt* Prepare(std::string_view sql) {
        // The progress handler stops long statements; short ones are stopped here.
        if (deadline_ && std::chrono::steady_clock::now() > *deadline_)
            throw EDbError(TKind::Timeout, "deadline passed before the statement");
        std::string key(sql);
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()),
                                          SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK)
            throw MakeError(db_, rc, key);
        cache_.emplace(std::move(key), st);
        return st;
    }

    // The parameter count must match exactly. SQLite numbers parameters from 1, the vector from 0.
    void Bind(sqlite3_stmt* st, const std::vector<TValue>& params, int) {
        const int n = sqlite3_bind_parameter_count(st);
        if (n != static_cast<int>(params.size()))
            throw EDbError(TKind::Other,
                           "parameter count mismatch: " + std::string(sqlite3_sql(st)));
        for (int i = 0; i < n; ++i) {
            const TValue& v = params[static_cast<std::size_t>(i)];
            int rc = SQLITE_OK;
            switch (v.kind()) {
            case TValue::Kind::Null:
                rc = sqlite3_bind_null(st, i + 1);
                break;
            case TValue::Kind::Text: {
                const auto t = v.TextView();
                rc = sqlite3_bind_text64(st, i + 1, t.data(), t.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            case TValue::Kind::Float:
                rc = sqlite3_bind_double(st, i + 1, v.Float());
                break;
            // Dates are stored as ISO text, so Column hands them back as text. SQLITE_TRANSIENT
            // makes SQLite copy the bytes, which is needed because `iso` dies at the end of this
            // case.
            case TValue::Kind::DateTime: {
                const std::string iso = plat::DateTimeToIso(v.DateTime());
                rc = sqlite3_bind_text64(st, i + 1, iso.data(), iso.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
            if (rc != SQLITE_OK)
                throw MakeError(db_, rc, "bind");
        }
    }

    // Integers come back as doubles, exact up to 2^53. For text, the pointer is fetched before the
    // byte count, since fetching may convert the value and change its length.
    static TValue Column(sqlite3_stmt* st, int i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return TValue(static_cast<double>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return TValue(sqlite3_column_double(st, i));
        case SQLITE_NULL:
            return TValue();
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return TValue(
                std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        }
        }
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

} // namespace

std::unique_ptr<TDatabase> OpenSqlite(const TDbSettings& settings) {
    return std::make_unique<TSqliteDatabase>(settings);
}

} // namespace zep::server::detail
