/*
 * Holds a general statement plus variants by form, and settles which one runs only once the
 * connection's product is known. Changing a statement closes the dataset and rebuilds the list of
 * parameter names, which ParamByName checks before handing out a parameter. ExecSQL and
 * InternalOpen take the same path: RequireConnection, then SQLFor for that product, then the call
 * with params_. InternalOpen also stores the rows in the dataset.
 */
#include "platform/sql/SqlQuery.h"

#include "platform/sql/detail/ParamScanner.h"

#include <algorithm>

namespace plat {

namespace {

TDbConnection* gDefault = nullptr;

} // namespace

void SetDefaultConnection(TDbConnection* conn) {
    gDefault = conn;
}
TDbConnection* DefaultConnection() {
    return gDefault;
}

TSqlQuery::TSqlQuery(std::string name, TDbConnection* conn)
    : TClientDataSet(std::move(name)), conn_(conn) {}

TDbConnection* TSqlQuery::Connection() const {
    // Resolved at each call, so a query built before the default is set still finds it later.
    return conn_ ? conn_ : gDefault;
}

TDbConnection& TSqlQuery::RequireConnection() const {
    TDbConnection* c = Connection();
    if (!c)
        throw EDatabaseMisuse("A consulta " + Name() + " não tem conexão com o banco de dados.");
    return *c;
}

void TSqlQuery::SetSQL(std::string_view text) {
    // Rows read by another statement would pass for this one's.
    Close();
    sql_ = std::string(text);
    ParamsChanged();
}

void TSqlQuery::SetSQL(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        // The break goes in only once there is text, so leading empty lines vanish while inner
        // ones stay: "", "A", "", "B" gives A, a blank line, B.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    SetSQL(std::string_view(text));
}

void TSqlQuery::SetProductSQL(std::string_view form, std::string_view text) {
    Close();
    if (text.empty()) {
        if (auto it = forms_.find(form); it != forms_.end())
            forms_.erase(it);
    } else {
        forms_.insert_or_assign(std::string(form), std::string(text));
    }
    ParamsChanged();
}

const std::string& TSqlQuery::SQLFor(TDbProduct product) const {
    // The order of ProductSqlForms is the precedence. The result refers into forms_ or sql_, so a
    // later change of the statements can invalidate it.
    for (const std::string& form : ProductSqlForms(product))
        if (auto it = forms_.find(form); it != forms_.end())
            return it->second;
    return sql_;
}

void TSqlQuery::ParamsChanged() {
    names_.clear();
    auto collect = [&](std::string_view text, detail::TPlaceholderStyle style) {
        for (std::string& n : detail::ScanNamedParams(text, style).Names)
            if (std::find(names_.begin(), names_.end(), n) == names_.end())
                names_.push_back(std::move(n));
    };
    // Only the names are kept from each scan; the style matters just for what is skipped as quoted
    // text or comment.
    collect(sql_, detail::TPlaceholderStyle::SQLite);
    for (const auto& [form, text] : forms_)
        collect(text, form == ProductName(TDbProduct::PostgreSQL)
                          ? detail::TPlaceholderStyle::PostgreSQL
                          : detail::TPlaceholderStyle::SQLite);
    // Must come after every scan, or values of parameters named only in a product's form would be
    // dropped.
    params_.Retain(names_);
}

TParam& TSqlQuery::ParamByName(std::string_view name) {
    // names_ is in upper case, so "p_id" is looked up as "P_ID"; the error shows the caller's
    // spelling.
    const std::string key = detail::UpperName(name);
    if (std::find(names_.begin(), names_.end(), key) == names_.end())
        throw EDatabaseMisuse("Parâmetro " + std::string(name) + " não encontrado na consulta " +
                              Name() + ".");
    return params_.ParamByName(key);
}

std::int64_t TSqlQuery::ExecSQL() {
    TDbConnection& c = RequireConnection();
    return c.Execute(SQLFor(c.Product()), params_);
}

void TSqlQuery::InternalOpen() {
    TDbConnection& c = RequireConnection();
    TResultSet r = c.Query(SQLFor(c.Product()), params_,
                           HasDeclaredFields() ? FieldDefs() : std::vector<TFieldDef>{});
    // A SELECT without rows still has fields and passes; this catches commands without result
    // columns, after they have run.
    if (r.Fields.empty())
        throw EDatabaseMisuse("O comando da consulta " + Name() + " não retorna registros.");
    StoreRecords(r.Fields, std::move(r.Rows));
}

} // namespace plat
