#pragma once
/// Creating and migrating the schema.

#include "appserver/Database.h"

namespace zep::server {

/// The schema version stored in the database (0 for an empty database).
int SchemaVersion(TDatabase& db);

/// Applies every migration above the stored version, each in its own transaction, and raises
/// the number counters above the highest stored numbers. Returns the versions applied. Throws
/// EOperatorError when the database holds a version newer than this binary knows.
std::vector<int> Migrate(TDatabase& db);

/// Raises every company's number counters to at least the highest operation and item numbers
/// stored, so numbers issued from now on never repeat one that exists.
void SyncCounters(TDatabase& db);

} // namespace zep::server
