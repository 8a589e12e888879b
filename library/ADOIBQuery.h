#pragma once
/// The suite's SQL query component on the shared database connection.

#include "platform/sql/SqlQuery.h"

/// A query with a general statement and, where a statement differs between database products,
/// an Oracle form and an InterBase form. On the products this system runs on (SQLite and
/// PostgreSQL) the Oracle form serves where there is one, else the general statement: the
/// InterBase forms need the suite's PARAM procedure, which only that product has. Parameters are
/// set as text; every occurrence of a name gets the same value, always bound.
class TADOIBQuery : public plat::TSqlQuery {
public:
    using plat::TSqlQuery::TSqlQuery;

    void SetOracleSQL(std::string_view text) { SetProductSQL("Oracle", text); }
    void SetInterBaseSQL(std::string_view text) { SetProductSQL("InterBase", text); }
};
