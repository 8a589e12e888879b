#pragma once
/// Creating and migrating the schema.
///
/// Every migration file applied to a database is recorded by its name with a checksum of its
/// text (MIGRACAOESQUEMA), so a file added between two that were applied earlier is still found
/// missing, and a file changed after it was applied is noticed. The highest version applied is
/// also kept in VERSAOESQUEMA, as servers before the recording by name read it.

#include "appserver/Database.h"

#include <string>
#include <vector>

namespace zep::server {

/// The highest schema version stored in the database (0 for an empty database).
int SchemaVersion(TDatabase& db);

/// Applies every migration file of the product not yet recorded, in name order, each in its own
/// transaction, and raises the number counters above the highest stored numbers. A database
/// recorded by version only is first brought over once: each file whose tables, columns and
/// indexes all exist is recorded as applied, one whose objects are all missing is applied.
/// Returns the names of the files applied. Throws EOperatorError, changing nothing, when a
/// recorded file differs from this binary's file of that name, when the database records a file
/// this binary does not know, or when a file's objects exist only in part.
std::vector<std::string> Migrate(TDatabase& db);

/// Throws EOperatorError unless every migration file of this binary is recorded in the database
/// as it is: the server does not serve a database that lacks one ("execute zep-server migrate").
void CheckSchema(TDatabase& db);

/// Raises every company's number counters to at least the highest operation and item numbers
/// stored, so numbers issued from now on never repeat one that exists.
void SyncCounters(TDatabase& db);

} // namespace zep::server
