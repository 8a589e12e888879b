#pragma once
/// The shared database connection: one interface, a SQLite and a PostgreSQL driver.

#include "platform/data/Field.h"
#include "platform/sql/Params.h"
#include "platform/sql/SqlError.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TDataSet;

/// The moment after which a connection's statements are interrupted; nullopt for no limit.
using TDeadline = std::optional<std::chrono::steady_clock::time_point>;

/// The database products the connection drives.
enum class TDbProduct { SQLite, PostgreSQL };

/// "SQLite" or "PostgreSQL": the product's name, also the name of its own SQL form.
std::string_view ProductName(TDbProduct product);

/// The names of the SQL forms a product runs, most specific first: its own form, then the forms
/// of other products it reads as written ("Oracle"). A query takes the first form it holds from
/// this list, else its general statement. Adding a product means adding a row here.
const std::vector<std::string>& ProductSqlForms(TDbProduct product);

/// Rows of a query with the fields that describe them; each value has its field's type (or is
/// Null). This is what TDataSet::LoadRecords takes.
struct TResultSet {
    std::vector<TFieldDef> Fields;
    std::vector<std::vector<TValue>> Rows;
};

/// One open database connection.
///
/// Statements use named parameters `:P_NAME` (outside quoted text, comments and `::` casts);
/// every occurrence of a name receives the same value, and a name with no value set in `params`
/// is refused with an error naming it. Values are always bound, never spliced into the text.
///
/// Result typing: a declared field list fixes each column's type by name (text, integer, float,
/// date-time). Other columns take the type the product reports: SQLite's declared column type
/// (VARCHAR(n), TEXT, INTEGER, REAL, DOUBLE, TIMESTAMP, DATE...), else the storage class of the
/// first non-null value; PostgreSQL's column type. Dates are ISO-8601 text in SQLite. PostgreSQL
/// folds unquoted names to lower case; such all-lower-case column names are reported in upper
/// case, so results carry the same field names on both products.
///
/// Errors: ESqlError carrying the product's message, for statements and connections alike.
/// A connection serves one thread at a time.
///
/// Positional statements (ExecuteValues, QueryEach, InsertRows) write their parameters as `?`
/// (outside quoted text and comments) and take one value per mark, in order: for callers that
/// build statements and their values together. Their rows hold the values as stored, without
/// result typing: numbers for numeric columns and expressions, text for text; a date is a
/// date-time on PostgreSQL and the ISO-8601 text it is stored as on SQLite.
class TDbConnection {
public:
    virtual ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    virtual TDbProduct Product() const = 0;

    /// Runs one statement (a second statement in the text is refused); returns the rows it
    /// inserted, updated or deleted.
    virtual std::int64_t Execute(std::string_view sql, const TParams& params = {}) = 0;
    /// Runs one query and returns its rows; `declared` fixes the types of the columns it names.
    virtual TResultSet Query(std::string_view sql, const TParams& params = {},
                             const std::vector<TFieldDef>& declared = {}) = 0;
    /// Runs one positional statement that returns no rows; returns the rows it changed.
    virtual std::int64_t ExecuteValues(std::string_view sql, const std::vector<TValue>& values) = 0;
    using TRowFn = std::function<void(const std::vector<TValue>&)>;
    /// Runs one positional query and calls `row` for each result row, in order, as the rows
    /// arrive (a large result is never held whole). The row is valid only during the call; an
    /// exception from `row` stops the statement and propagates as it is. SQLite lets `row` run
    /// other statements on the connection; PostgreSQL does not, as it reads one result at a time.
    virtual void QueryEach(std::string_view sql, const std::vector<TValue>& values,
                           const TRowFn& row) = 0;
    /// Inserts rows (one value per column, in order) as fast as the product allows: one prepared
    /// statement stepped per row on SQLite, statements of a few hundred rows each on PostgreSQL,
    /// where every statement is a round trip.
    void InsertRows(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<std::vector<TValue>>& rows);
    /// Runs a query into a dataset with TDataSet::LoadRecords; the dataset's declared fields, if
    /// any, fix the result types.
    void Query(std::string_view sql, const TParams& params, TDataSet& into);
    /// Runs several statements without parameters (schema scripts, migrations). PostgreSQL runs
    /// a script without its own BEGIN as one transaction; SQLite keeps the statements before a
    /// failure, so run a script that must be whole inside a TTransaction.
    virtual void ExecScript(std::string_view sql) = 0;

    /// Starts a transaction. A transaction already open is an error: PostgreSQL would only warn
    /// and the inner commit would commit the outer work.
    virtual void Begin() = 0;
    /// Starts a transaction that will write. On SQLite it takes the write lock at once (BEGIN
    /// IMMEDIATE), since a deferred transaction that reads and then writes fails once another
    /// connection has committed a write meanwhile; on PostgreSQL it is Begin.
    virtual void BeginImmediate() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    /// How long SQLite waits for another connection's lock before failing with "database is
    /// locked" (5000 ms when opened). PostgreSQL waits for locks as its server settings say; this
    /// does nothing there.
    virtual void SetBusyTimeout(int milliseconds) = 0;

    /// Statements that start after the deadline fail, and one running when it passes is
    /// interrupted; both with an ESqlError of kind Timeout. Commit fails past it too (the caller
    /// then rolls back); Rollback always runs. A PostgreSQL server that does not answer even the
    /// cancellation within two seconds is taken for hung: the connection is closed (the next
    /// statement outside a transaction connects again), so a frozen database holds no caller
    /// past its deadline by more than that. nullopt lifts the limit.
    virtual void SetDeadline(TDeadline deadline) = 0;

protected:
    TDbConnection() = default;
};

/// Opens a SQLite database: a file (created when missing, in WAL mode, foreign keys enforced) or
/// ":memory:". Throws ESqlError when it cannot be opened.
std::unique_ptr<TDbConnection> OpenSQLite(const std::string& path);
/// Opens an existing SQLite database that the connection can only read: every write fails.
std::unique_ptr<TDbConnection> OpenSQLiteReadOnly(const std::string& path);
/// Copies the SQLite database `from` into the new file `to` with SQLite's online backup, safe
/// while other connections write (in WAL mode they go on meanwhile; the copy holds the database
/// as one committed moment), then checks the copy's integrity. Throws ESqlError when the copy
/// cannot be made or does not check; a failed copy is removed.
void BackupSQLite(const std::string& from, const std::string& to);
/// Connects to PostgreSQL with a libpq connection string ("host=... dbname=..."); the session
/// uses UTF-8 and ISO dates. Throws ESqlError carrying the server's message when it fails.
/// Unless the string says otherwise, connecting gives up after 5 seconds, and TCP keepalives and
/// a TCP user timeout end a connection whose server vanished without closing it.
/// A connection the server dropped is opened again before the next statement, except inside a
/// transaction (that one fails until rolled back); session settings made with SET are then lost,
/// so put them in the connection string (options='-c search_path=...') or in `sessionSql`,
/// statements without parameters run after every (re)connection.
std::unique_ptr<TDbConnection> OpenPostgreSQL(const std::string& conninfo,
                                              std::string_view sessionSql = {});

/// True when the text names a PostgreSQL database (a libpq connection string or a postgresql://
/// address) rather than a SQLite file.
bool IsPostgresDatabase(const std::string& database);
/// The role of the desktop's PostgreSQL connection, which may read the lookup tables only.
inline constexpr const char* kDesktopRole = "zep_desktop";

/// The desktop's connection to the company database it names (IsPostgresDatabase): only the
/// screens' lookups run on it, the server does every write. A SQLite file is opened read-only;
/// on PostgreSQL it logs in as kDesktopRole whatever user the connection string names. Its
/// failures, opening included, carry the operator's message in Portuguese (the products' own texts
/// are English); the codes stay.
std::unique_ptr<TDbConnection> OpenDesktopDatabase(const std::string& database);

/// The CREATE FUNCTION statement of `INSTR(text, text)` for PostgreSQL, with SQLite's meaning:
/// the 1-based position of the second argument in the first, 0 when absent, NULL when either is
/// NULL. The suite's statements test list membership with it; it is created in the first schema
/// of the search path.
std::string_view PostgresInstrFunctionSql();

} // namespace plat
