#pragma once
/// The SQL query component: a statement on the shared connection, read into a dataset.

#include "platform/data/ClientDataSet.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Params.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The connection queries use when none is given to them: the shell owns one shared database
/// connection and sets it here (nullptr clears it). The connection must outlive its use.
void SetDefaultConnection(TDbConnection* conn);
TDbConnection* DefaultConnection();

/// A query on a database connection whose rows are read into the dataset itself, so a query and
/// a client dataset look alike to the screens (Open, First, FieldByName, RecordCount).
///
/// It holds a general statement and, where they differ, forms for particular products under the
/// form's name ("Oracle", "InterBase", "PostgreSQL"...). Open and ExecSQL run the first form that
/// ProductSqlForms lists for the product in use, else the general statement.
///
/// Parameters are those named in any of the statements; their values survive Close and Open, and
/// a change of the statements (which closes the query) keeps the values of the names still used.
/// Fields declared with AddField before opening fix the result types; without them the fields
/// follow the result.
class TSqlQuery : public TClientDataSet {
public:
    /// conn: the connection to use; nullptr uses DefaultConnection() at each run.
    explicit TSqlQuery(std::string name = {}, TDbConnection* conn = nullptr);

    /// The connection the next run uses: the one set, else the default (may be nullptr).
    TDbConnection* Connection() const;
    void SetConnection(TDbConnection* conn) { conn_ = conn; }

    /// The general statement.
    const std::string& SQL() const { return sql_; }
    void SetSQL(std::string_view text);
    /// The general statement given as lines, joined with line breaks.
    void SetSQL(std::initializer_list<std::string_view> lines);
    /// The statement for one form ("Oracle", "InterBase", a product's name); empty removes it.
    void SetProductSQL(std::string_view form, std::string_view text);
    void SetProductSQL(TDbProduct product, std::string_view text) {
        SetProductSQL(ProductName(product), text);
    }
    /// The statement that runs on a product.
    const std::string& SQLFor(TDbProduct product) const;

    /// A parameter named in the statements; an unknown name throws EDatabaseMisuse naming it.
    TParam& ParamByName(std::string_view name);
    const TParams& Params() const { return params_; }

    /// Runs a statement that returns no rows; returns the rows it changed. The dataset stays as
    /// it is.
    std::int64_t ExecSQL();

protected:
    /// Runs the statement for the product in use and stores its rows.
    void InternalOpen() override;

private:
    TDbConnection& RequireConnection() const;
    void ParamsChanged();

    TDbConnection* conn_;
    std::string sql_;
    std::map<std::string, std::string, std::less<>> forms_;
    std::vector<std::string> names_; ///< parameter names of every statement, upper case
    TParams params_;
};

} // namespace plat
