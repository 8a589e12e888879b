#pragma once
/// The rows a write on an operation locks, taken in the one order every write keeps.

#include "appserver/Database.h"

#include <optional>
#include <string>

namespace zep::server::detail {

/// An operation as stored when its rows were locked.
struct TLockedOperation {
    std::string Company, Number;
    std::string Asset; ///< the header's asset, "" when it has none
    std::string Type, Ident, Situation, Closing;
    std::string Item; ///< its item's number, "" when it has none
};

/// Locks the operation's asset row, its header and its item, in this order, before anything is
/// checked: every write takes them so, and so two writes racing on one asset or operation wait
/// for each other and the later one sees what the first wrote, instead of deadlocking. nullopt
/// when the operation does not exist. Needs a write transaction; SQLite's holds the whole
/// database already.
std::optional<TLockedOperation> LockOperation(TDatabase& db, const std::string& company,
                                              const std::string& number);

} // namespace zep::server::detail
