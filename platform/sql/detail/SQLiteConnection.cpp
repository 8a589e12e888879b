// The SQLite driver.

#include "platform/data/Format.h"
#include "platform/sql/Connection.h"
#include "platform/sql/detail/ParamScanner.h"
#include "platform/sql/detail/ResultTyping.h"
#include "platform/sql/detail/SQLiteMutex.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace plat {

namespace {

using detail::TScannedSql;

struct TStmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtCloser>;

bool Contains(const std::string& upper, const char* word) {
    return upper.find(word) != std::string::npos;
}

// The field type of a declared column type, by SQLite's own affinity words plus the date names
// our schemas use; false when the declaration says nothing (expressions, untyped columns).
bool TypeOfDecl(const char* decl, TFieldDef& def) {
    if (!decl || !*decl)
        return false;
    const std::string t = detail::UpperName(decl);
    if (Contains(t, "DATE") || Contains(t, "TIME"))
        def.DataType = TFieldType::DateTime;
    else if (Contains(t, "INT"))
        def.DataType = TFieldType::Integer;
    else if (Contains(t, "CHAR") || Contains(t, "CLOB") || Contains(t, "TEXT")) {
        def.DataType = TFieldType::String;
        const std::size_t open = t.find('(');
        if (open != std::string::npos)
            def.Size = std::atoi(t.c_str() + open + 1);
    } else if (Contains(t, "REAL") || Contains(t, "FLOA") || Contains(t, "DOUB") ||
               Contains(t, "NUM") || Contains(t, "DEC"))
        def.DataType = TFieldType::Float;
    else
        return false;
    return true;
}

TFieldType TypeOfStorage(int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
        return TFieldType::Integer;
    case SQLITE_FLOAT:
        return TFieldType::Float;
    default:
        return TFieldType::String;
    }
}

// The error of a failed call. SQLite names CHECK constraints in its message ("CHECK constraint
// failed: CK_X") and the columns of UNIQUE and NOT NULL ones ("UNIQUE constraint failed: T.A,
// T.B").
ESqlError SqliteError(std::string msg, int code) {
    std::string constraint, column;
    const char* marker = "constraint failed: ";
    if (const auto p = msg.find(marker); p != std::string::npos) {
        std::string named = msg.substr(p + std::strlen(marker));
        if (code == SQLITE_CONSTRAINT_CHECK)
            constraint = std::move(named);
        else if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ||
                 code == SQLITE_CONSTRAINT_NOTNULL)
            column = std::move(named);
    }
    return ESqlError(msg, {}, code, std::move(constraint), std::move(column));
}

// Binds a number as SQLite keeps it best: whole numbers as integers, so a text column stores "3"
// as PostgreSQL does.
int BindNumber(sqlite3_stmt* st, int index, double d) {
    return d == std::trunc(d) && std::fabs(d) < 9007199254740992.0
               ? sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(d))
               : sqlite3_bind_double(st, index, d);
}

// SQLite's memory statistics (on by default) take one process-wide mutex on every allocation,
// which serialises connections that run on different threads; nothing here reads them. Its
// mutexes spin before they sleep (SpinningMutexes). Set before the library's first use; a
// library another part of the process started already keeps its own settings.
void ConfigureOnce() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_MUTEX, &detail::SpinningMutexes());
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)once;
}

class TSQLiteConnection final : public TDbConnection {
public:
    TSQLiteConnection(const std::string& path, bool readOnly) {
        ConfigureOnce();
        // One thread at a time uses a connection, so SQLite's own locking is not needed.
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_,
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw ESqlError("Não foi possível abrir o banco de dados " + path + ": " + msg, {}, rc);
        }
        try {
            sqlite3_extended_result_codes(db_, 1);
            SetBusyTimeout(5000);
            sqlite3_progress_handler(db_, 1000, &TSQLiteConnection::Progress, this);
            ExecScript("PRAGMA foreign_keys = ON");
            if (path != ":memory:" && !path.empty() && !readOnly) {
                // WAL lets readers go on while one connection writes; NORMAL sync is safe under
                // WAL (a power cut can lose only the last commits, never corrupt the file).
                ExecScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
                // Reads from the mapped file instead of copying every page into a small private
                // cache: a list of many rows otherwise reads its pages again and again. The
                // mapping shares the system's file cache between connections.
                ExecScript("PRAGMA mmap_size = 268435456");
            }
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }

    ~TSQLiteConnection() override {
        cache_.clear(); // statements first: the database does not close while they are open
        sqlite3_close(db_);
    }

    TDbProduct Product() const override { return TDbProduct::SQLite; }

    std::int64_t Execute(std::string_view sql, const TParams& params) override {
        TStmt stmt = Prepare(sql, params);
        const sqlite3_int64 before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            Fail();
        // sqlite3_changes keeps the count of the last data change, also after a statement that
        // changed nothing (DDL, a SELECT): only trust it when this statement changed rows.
        return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes64(db_);
    }

    TResultSet Query(std::string_view sql, const TParams& params,
                     const std::vector<TFieldDef>& declared) override {
        TStmt stmt = Prepare(sql, params);
        sqlite3_stmt* s = stmt.get();
        const int n = sqlite3_column_count(s);
        TResultSet out;
        std::vector<bool> typed(static_cast<std::size_t>(n), true);
        out.Fields.reserve(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) {
            const char* name = sqlite3_column_name(s, c);
            if (const TFieldDef* d = detail::FindDeclared(declared, name)) {
                out.Fields.push_back(*d);
                continue;
            }
            TFieldDef def(name);
            typed[static_cast<std::size_t>(c)] = TypeOfDecl(sqlite3_column_decltype(s, c), def);
            out.Fields.push_back(std::move(def));
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto& row = out.Rows.emplace_back();
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                const auto ci = static_cast<std::size_t>(c);
                const int storage = sqlite3_column_type(s, c);
                if (!typed[ci] && storage != SQLITE_NULL) {
                    // An untyped column takes the storage class of its first non-null value.
                    out.Fields[ci].DataType = TypeOfStorage(storage);
                    typed[ci] = true;
                }
                row.push_back(ColumnValue(s, c, storage, out.Fields[ci]));
            }
        }
        if (rc != SQLITE_DONE)
            Fail();
        return out;
    }

    std::int64_t ExecuteValues(std::string_view sql, const std::vector<TValue>& values) override {
        const TRun run = Cached(sql, values);
        sqlite3_stmt* st = run.st;
        const sqlite3_int64 before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            Fail();
        return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes64(db_);
    }

    void QueryEach(std::string_view sql, const std::vector<TValue>& values,
                   const TRowFn& fn) override {
        const TRun run = Cached(sql, values);
        sqlite3_stmt* st = run.st;
        const int n = sqlite3_column_count(st);
        std::vector<TValue> row(static_cast<std::size_t>(n));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c)
                row[static_cast<std::size_t>(c)] = StoredValue(st, c);
            fn(row);
        }
        if (rc != SQLITE_DONE)
            Fail();
    }

    void ExecScript(std::string_view sql) override {
        CheckDeadline();
        Exec(sql);
    }

    void Begin() override {
        CheckDeadline();
        StartTransaction("BEGIN");
    }
    void BeginImmediate() override {
        CheckDeadline();
        StartTransaction("BEGIN IMMEDIATE");
    }

    void Commit() override {
        if (!InTransaction())
            throw EDatabaseMisuse("Não há transação aberta nesta conexão.");
        ExecScript("COMMIT");
    }

    void Rollback() override {
        // SQLite ends the transaction itself after some failures (a full disk, an interrupted
        // write); there is then nothing left to roll back. Past the deadline too: undoing the
        // work is what a late call needs, so the progress handler must not stop it.
        if (!InTransaction())
            return;
        const TDeadline deadline = std::exchange(deadline_, std::nullopt);
        try {
            Exec("ROLLBACK");
        } catch (...) {
            deadline_ = deadline;
            throw;
        }
        deadline_ = deadline;
    }

    bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

    void SetBusyTimeout(int milliseconds) override { sqlite3_busy_timeout(db_, milliseconds); }

    void SetDeadline(TDeadline deadline) override { deadline_ = deadline; }

private:
    [[noreturn]] void Fail() const {
        throw SqliteError(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
    }

    void Exec(std::string_view sql) {
        const std::string text(sql);
        char* err = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw SqliteError(std::move(msg), sqlite3_extended_errcode(db_));
        }
    }

    bool PastDeadline() const { return deadline_ && std::chrono::steady_clock::now() > *deadline_; }

    // The progress handler stops long statements; short ones are stopped before they start.
    void CheckDeadline() const {
        if (PastDeadline())
            throw ESqlError("O tempo limite do comando se esgotou.", {}, SQLITE_INTERRUPT);
    }

    static int Progress(void* self) {
        return static_cast<TSQLiteConnection*>(self)->PastDeadline() ? 1 : 0;
    }

    void StartTransaction(const char* sql) {
        if (InTransaction())
            throw EDatabaseMisuse("Já existe uma transação aberta nesta conexão.");
        Exec(sql);
    }

    TStmt PrepareOnce(std::string_view sql) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, &tail) != SQLITE_OK)
            Fail();
        TStmt stmt(raw);
        if (!stmt)
            throw EDatabaseMisuse("O comando SQL está vazio.");
        detail::RequireSingleStatement(std::string_view(tail, sql.data() + sql.size() - tail));
        return stmt;
    }

    /// A positional statement ready to run with its values bound: the prepared statement kept
    /// from its last run (the server runs the same few statements over and over), or, while
    /// that one is still running (a statement run again from a row of its own), one of its own.
    struct TRun {
        sqlite3_stmt* st;
        TStmt own;
        ~TRun() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    };

    TRun Cached(std::string_view sql, const std::vector<TValue>& values) {
        CheckDeadline();
        auto it = cache_.find(sql);
        TStmt own;
        if (it == cache_.end()) {
            // A client that builds statements without end must not grow the cache without end;
            // statements still running stay.
            if (cache_.size() >= 256)
                std::erase_if(cache_,
                              [](const auto& e) { return !sqlite3_stmt_busy(e.second.get()); });
            it = cache_.emplace(std::string(sql), PrepareOnce(sql)).first;
        } else if (sqlite3_stmt_busy(it->second.get())) {
            own = PrepareOnce(sql);
        }
        sqlite3_stmt* st = own ? own.get() : it->second.get();
        if (sqlite3_bind_parameter_count(st) != static_cast<int>(values.size()))
            throw EDatabaseMisuse("O comando SQL pede " +
                                  std::to_string(sqlite3_bind_parameter_count(st)) +
                                  " valores e recebeu " + std::to_string(values.size()) + ".");
        for (std::size_t i = 0; i < values.size(); ++i) {
            const TValue& v = values[i];
            const int index = static_cast<int>(i) + 1;
            int rc;
            switch (v.kind()) {
            case TValue::Kind::Null:
                rc = sqlite3_bind_null(st, index);
                break;
            case TValue::Kind::Float:
                rc = BindNumber(st, index, v.Float());
                break;
            case TValue::Kind::DateTime: {
                const std::string iso = DateTimeToIso(v.DateTime());
                rc = sqlite3_bind_text64(st, index, iso.data(), iso.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            default: {
                const auto t = v.TextView();
                detail::RefuseNulInText(t);
                rc = sqlite3_bind_text64(st, index, t.data(), t.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
            if (rc != SQLITE_OK) {
                sqlite3_clear_bindings(st);
                Fail();
            }
        }
        return TRun{st, std::move(own)};
    }

    /// A value by its storage class: numbers, text (dates are stored as ISO-8601 text).
    static TValue StoredValue(sqlite3_stmt* st, int c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
            return TValue();
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return TValue(sqlite3_column_double(st, c));
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return TValue(std::string_view(p ? p : "",
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
        }
        }
    }

    TStmt Prepare(std::string_view sql, const TParams& params) {
        CheckDeadline();
        const TScannedSql scanned = detail::ScanNamedParams(sql, detail::TPlaceholderStyle::SQLite);
        const auto values = detail::ParamsInOrder(scanned, params);
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, scanned.Text.c_str(), static_cast<int>(scanned.Text.size()),
                               &raw, &tail) != SQLITE_OK)
            Fail();
        TStmt stmt(raw);
        if (!stmt)
            throw EDatabaseMisuse("O comando SQL está vazio.");
        detail::RequireSingleStatement(
            std::string_view(tail, scanned.Text.data() + scanned.Text.size() - tail));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const TParam& p = *values[i];
            const int index = static_cast<int>(i) + 1;
            int rc;
            if (p.IsNull()) {
                rc = sqlite3_bind_null(raw, index);
            } else if (p.ValueKind() == TParam::Kind::Float) {
                // Whole numbers go as integers, so a text column stores "3" as PostgreSQL does.
                rc = BindNumber(
                    raw, index,
                    detail::ValueFromText(p.AsString(), TFieldType::Float, p.Name()).Float());
            } else {
                const std::string text = p.AsString();
                detail::RefuseNulInText(text);
                rc = sqlite3_bind_text(raw, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                Fail();
        }
        return stmt;
    }

    static TValue ColumnValue(sqlite3_stmt* s, int c, int storage, const TFieldDef& def) {
        switch (storage) {
        case SQLITE_NULL:
            return TValue();
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(s, c);
            if (def.DataType == TFieldType::Integer || def.DataType == TFieldType::Float)
                return TValue(d);
            if (def.DataType == TFieldType::String)
                return TValue(storage == SQLITE_INTEGER ? std::to_string(sqlite3_column_int64(s, c))
                                                        : detail::NumberText(d));
            // Dates are kept as ISO text; a number in a date column is a fault of the data.
            throw ESqlError("O valor " + detail::NumberText(d) + " da coluna " + def.Name +
                                " não é uma data.",
                            {}, 0);
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            const int len = sqlite3_column_bytes(s, c);
            return detail::ValueFromText(
                std::string_view(p ? p : "", static_cast<std::size_t>(len)), def.DataType,
                def.Name);
        }
        }
    }

    sqlite3* db_ = nullptr;
    TDeadline deadline_;
    std::unordered_map<std::string, TStmt, detail::TTextHash, std::equal_to<>> cache_;
};

} // namespace

std::unique_ptr<TDbConnection> OpenSQLite(const std::string& path) {
    return std::make_unique<TSQLiteConnection>(path, false);
}

std::unique_ptr<TDbConnection> OpenSQLiteReadOnly(const std::string& path) {
    return std::make_unique<TSQLiteConnection>(path, true);
}

void BackupSQLite(const std::string& from, const std::string& to) {
    ConfigureOnce();
    struct TDb {
        sqlite3* Db = nullptr;
        ~TDb() { sqlite3_close_v2(Db); }
    } source, copy;
    auto open = [](TDb& d, const std::string& path, int flags) {
        const int rc = sqlite3_open_v2(path.c_str(), &d.Db, flags, nullptr);
        if (rc != SQLITE_OK)
            throw ESqlError("Não foi possível abrir o banco de dados " + path + ": " +
                                (d.Db ? sqlite3_errmsg(d.Db) : sqlite3_errstr(rc)),
                            {}, rc);
    };
    open(source, from, SQLITE_OPEN_READONLY);
    open(copy, to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    auto fail = [&](const std::string& what, int rc) {
        const std::string msg = what + ": " + sqlite3_errmsg(copy.Db);
        sqlite3_close_v2(copy.Db);
        copy.Db = nullptr;
        std::remove(to.c_str());
        throw ESqlError(msg, {}, rc);
    };
    sqlite3_backup* b = sqlite3_backup_init(copy.Db, "main", source.Db, "main");
    if (!b)
        fail("Não foi possível copiar o banco de dados " + from, sqlite3_errcode(copy.Db));
    // All pages in one step: a copy made in several would start again after every write of
    // another connection, and in WAL mode the read it holds does not hold up writers.
    int rc = sqlite3_backup_step(b, -1);
    const int finished = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        fail("A cópia do banco de dados " + from + " falhou", rc != SQLITE_DONE ? rc : finished);
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(copy.Db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (verdict != "ok")
        fail("A cópia do banco de dados " + from + " não passou na verificação de integridade (" +
                 verdict + ")",
             SQLITE_CORRUPT);
}

} // namespace plat
