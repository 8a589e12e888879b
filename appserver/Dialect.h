#pragma once
/// The SQL that the server writes differently per product, in one place: lock clauses and list
/// parameters. Everything else the server writes is common SQL.

#include "platform/data/Value.h"
#include "platform/sql/Connection.h"

#include <set>
#include <string>
#include <string_view>

namespace zep::server {

/// A list of texts bound as one parameter, for `IN` tests of any length with one statement.
class TDialect {
public:
    explicit TDialect(plat::TDbProduct product) : product_(product) {}

    /// "IN (...)" over the texts of a list parameter (ListParam) bound at its '?'.
    std::string_view InList() const;
    /// The value of a list parameter.
    static plat::TValue ListParam(const std::set<std::string>& texts);

    /// Appended to a SELECT whose rows the transaction will update or delete: locks them until
    /// it ends. Empty on SQLite, where a write transaction holds the whole database.
    std::string_view ForUpdate() const;
    /// Appended to a SELECT of rows that others' writes must wait for, while their keys stay
    /// free for rows that refer to them. Empty on SQLite.
    std::string_view ForNoKeyUpdate() const;

private:
    plat::TDbProduct product_;
};

} // namespace zep::server
