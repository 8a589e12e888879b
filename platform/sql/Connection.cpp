#include "platform/sql/Connection.h"

#include "platform/data/DataSet.h"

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
    TResultSet r =
        Query(sql, params, into.HasDeclaredFields() ? into.FieldDefs() : std::vector<TFieldDef>{});
    into.LoadRecords(r.Fields, std::move(r.Rows));
}

std::string_view PostgresInstrFunctionSql() {
    return "CREATE OR REPLACE FUNCTION INSTR(text, text) RETURNS integer "
           "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT strpos($1, $2)'";
}

} // namespace plat
