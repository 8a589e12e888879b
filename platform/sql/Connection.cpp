#include "platform/sql/Connection.h"
#include "platform/sql/detail/DesktopConnection.h"

#include "platform/data/DataSet.h"

#include <algorithm>

namespace plat {

std::string_view ProductName(TDbProduct product) {
    switch (product) {
    case TDbProduct::SQLite:
        return "SQLite";
    case TDbProduct::PostgreSQL:
        return "PostgreSQL";
    }
    return {};
}

const std::vector<std::string>& ProductSqlForms(TDbProduct product) {
    // The Oracle forms of the suite's statements use only what both products read (INSTR comes
    // from the schema on PostgreSQL); the InterBase forms need its PARAM procedure and are not
    // read by either.
    static const std::vector<std::string> sqlite{"SQLite", "Oracle"};
    static const std::vector<std::string> postgres{"PostgreSQL", "Oracle"};
    return product == TDbProduct::SQLite ? sqlite : postgres;
}

TDbConnection::~TDbConnection() = default;

void TDbConnection::Query(std::string_view sql, const TParams& params, TDataSet& into) {
    // An empty list leaves the column types to the product; declared fields fix them by name
    // before the rows are loaded.
    TResultSet r =
        Query(sql, params, into.HasDeclaredFields() ? into.FieldDefs() : std::vector<TFieldDef>{});
    into.LoadRecords(r.Fields, std::move(r.Rows));
}

void TDbConnection::InsertRows(std::string_view table, const std::vector<std::string>& columns,
                               const std::vector<std::vector<TValue>>& rows) {
    // PostgreSQL takes at most 65535 parameters per statement.
    const std::size_t width = std::max<std::size_t>(1, columns.size());
    // With 200 columns this gives 60000 / 200 = 300 rows per statement; with 10 the quotient 6000
    // is cut to 500.
    const std::size_t perStatement =
        Product() == TDbProduct::SQLite ? 1 : std::clamp<std::size_t>(60000 / width, 1, 500);
    std::string head = "INSERT INTO " + std::string(table) + " (";
    std::string marks = "(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        head += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
    }
    head += ") VALUES ";
    marks += ')';
    std::vector<TValue> values;
    // Each pass is a separate statement and no transaction is opened here, so a caller needing all
    // rows or none must begin one first.
    for (std::size_t start = 0; start < rows.size(); start += perStatement) {
        const std::size_t count = std::min(perStatement, rows.size() - start);
        std::string sql = head;
        values.clear();
        for (std::size_t r = 0; r < count; ++r) {
            sql += r ? ", " + marks : marks;
            const auto& row = rows[start + r];
            // Values are flattened row by row to match the marks, so each row must hold exactly
            // one value per column.
            values.insert(values.end(), row.begin(), row.end());
        }
        ExecuteValues(sql, values);
    }
}

std::string_view PostgresInstrFunctionSql() {
    // STRICT returns NULL for a NULL argument without running the body.
    return "CREATE OR REPLACE FUNCTION INSTR(text, text) RETURNS integer "
           "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT strpos($1, $2)'";
}

bool IsPostgresDatabase(const std::string& database) {
    // An '=' anywhere selects PostgreSQL, even inside a file path.
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0 ||
           database.find('=') != std::string::npos;
}

namespace {

/// The connection string with the desktop's role as its user: a role named in it gives way, as
/// a later keyword (or address parameter) overrides an earlier one.
std::string AsDesktopRole(const std::string& database) {
    const std::string user = std::string("user=") + kDesktopRole;
    if (database.find("://") != std::string::npos)
        return database + (database.find('?') == std::string::npos ? "?" : "&") + user;
    return database + " " + user;
}

} // namespace

std::unique_ptr<TDbConnection> OpenDesktopDatabase(const std::string& database) {
    try {
        return std::make_unique<detail::TDesktopConnection>(
            IsPostgresDatabase(database) ? OpenPostgreSQL(AsDesktopRole(database))
                                         : OpenSQLiteReadOnly(database));
    } catch (const ESqlError& e) {
        // The products' own texts are English (and may repeat the connection string).
        throw ESqlError(e.Kind() == TSqlErrorKind::Denied
                            ? detail::DesktopErrorText(e)
                            : "Não foi possível abrir o banco de dados da empresa.",
                        e.SqlState(), e.NativeCode());
    }
}

} // namespace plat
