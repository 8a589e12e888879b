#pragma once
/// The two drivers behind TDatabase::Open.
#include "appserver/Database.h"

namespace zep::server::detail {
/// A connection to an SQLite file in WAL mode with foreign keys enforced.
std::unique_ptr<TDatabase> OpenSqlite(const TDbSettings& settings);
/// A connection to PostgreSQL through libpq.
std::unique_ptr<TDatabase> OpenPostgres(const TDbSettings& settings);
} // namespace zep::server::detail
