#pragma once
/// What a processing wrote to its asset, kept so that cancelling it restores exactly that.

#include "appserver/detail/OperationFigures.h"

#include <map>
#include <string>

namespace zep::server::detail {

/// The asset columns a processing writes, with their new values.
using TAssetChanges = std::map<std::string, plat::TValue>;

/// Writes the changes to the locked operation's asset and keeps each column's old and new value
/// in the operation's snapshot.
void ApplyProcessing(TDatabase& db, const TOperationFigures& op, const TAssetChanges& changes);

/// Puts back the old values of exactly the snapshot's columns and drops the snapshot. Refused,
/// naming the column, when the asset no longer holds what the processing wrote, and when the
/// operation has no snapshot.
void RestoreProcessing(TDatabase& db, const TOperationFigures& op);

/// True when two stored values are the same: texts exactly, numbers to rounding of the stored
/// double, dates to the millisecond the databases keep.
bool SameStored(const plat::TValue& a, const plat::TValue& b);

} // namespace zep::server::detail
