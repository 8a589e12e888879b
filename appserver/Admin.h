#pragma once
/// Administration beside the serving: the database named by a text, and the accounting lots.

#include "appserver/Database.h"

#include <string>

namespace zep::server {

/// "sqlite:PATH", "postgresql:CONNINFO" (libpq keywords or URI), or a bare path (SQLite).
TDbSettings ParseDatabase(const std::string& text);

/// Releases (true) or reopens (false) a company's accounting lot of a month ("yyyy-mm"),
/// creating the lot when it does not exist. Throws EOperatorError for an unknown company or a
/// malformed month.
void SetLotReleased(TDatabase& db, const std::string& company, const std::string& month,
                    bool released, const std::string& op);

} // namespace zep::server
