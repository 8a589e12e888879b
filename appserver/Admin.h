#pragma once
/// Administration beside the serving: the database named by a text, and the accounting lots.

#include "appserver/Database.h"

#include <string>
#include <vector>

namespace zep::server {

/// "sqlite:PATH", "postgresql:CONNINFO" (libpq keywords or URI), or a bare path (SQLite).
/// Throws EOperatorError for another prefix ("pg:host=x"), naming only the prefix, since the rest
/// may hold a password.
TDbSettings ParseDatabase(const std::string& text);

/// Throws EOperatorError when the settings name an SQLite file that does not exist: only
/// `migrate` and the demo create one, so a mistyped path is never taken for a new, empty database.
void RequireExistingDatabase(const TDbSettings& settings);

/// Grants the operator access to the company (true) or takes it away (false); granting twice or
/// revoking what was not granted changes nothing. Throws EOperatorError for an unknown operator
/// or company.
void SetCompanyGrant(TDatabase& db, const std::string& op, const std::string& company,
                     bool granted);

/// Refuses with EOperatorError ("Operador sem acesso à empresa 02.") a company the operator was
/// not granted. A company that does not exist holds nothing to reach: the method that names it
/// says so in its own words.
void RequireCompanyGrant(TDatabase& db, const std::string& op, const std::string& company);

/// Releases (true) or reopens (false) a company's accounting lot of a month ("yyyy-mm"); a
/// release creates the lot when it does not exist. Throws EOperatorError for an unknown company
/// or operator, a malformed month, or a reopen of a month that has no lot.
void SetLotReleased(TDatabase& db, const std::string& company, const std::string& month,
                    bool released, const std::string& op);

/// One line of an administrator's listing: its columns as texts.
using TListing = std::vector<std::vector<std::string>>;

/// The operators: code, name, whether a password is set ("S"/"N") and the companies granted
/// (comma-separated), by code.
TListing ListOperators(TDatabase& db);
/// The grants: operator, company, since when ("dd/mm/aaaa hh:mm"), by operator and company.
TListing ListGrants(TDatabase& db);
/// The accounting lots, of one company or of all (empty): company, month ("aaaa-mm"), released
/// ("S"/"N"), changed at, by whom.
TListing ListLots(TDatabase& db, const std::string& company);

} // namespace zep::server
