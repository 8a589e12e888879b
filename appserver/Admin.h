#pragma once
/// Administration beside the serving: the database named by a text, and the accounting lots.

#include "appserver/Database.h"

#include <string>

namespace zep::server {

/// "sqlite:PATH", "postgresql:CONNINFO" (libpq keywords or URI), or a bare path (SQLite).
TDbSettings ParseDatabase(const std::string& text);

/// Grants the operator access to the company (true) or takes it away (false); granting twice or
/// revoking what was not granted changes nothing. Throws EOperatorError for an unknown operator
/// or company.
void SetCompanyGrant(TDatabase& db, const std::string& op, const std::string& company,
                     bool granted);

/// Refuses with EOperatorError ("Operador sem acesso à empresa 02.") a company the operator was
/// not granted. A company that does not exist holds nothing to reach: the method that names it
/// says so in its own words.
void RequireCompanyGrant(TDatabase& db, const std::string& op, const std::string& company);

/// Releases (true) or reopens (false) a company's accounting lot of a month ("yyyy-mm"),
/// creating the lot when it does not exist. Throws EOperatorError for an unknown company or a
/// malformed month.
void SetLotReleased(TDatabase& db, const std::string& company, const std::string& month,
                    bool released, const std::string& op);

} // namespace zep::server
