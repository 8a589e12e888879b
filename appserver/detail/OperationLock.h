#pragma once
/// The rows a write on an operation locks, taken in the one order every write keeps.

#include "appserver/Database.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zep::server::detail {

/// Stored values of one locked row by column name.
using TLockedColumns = std::map<std::string, plat::TValue>;

/// What the write does with the operation's asset row.
enum class TAssetUse {
    Held,   ///< waited for only: rows that refer to the asset may still be written meanwhile
    Written ///< updated by the write: nothing else may touch the row until it ends
};

/// The columns a write reads with the rows it locks, beyond those every write reads.
struct TLockRequest {
    TAssetUse Asset = TAssetUse::Held;
    std::vector<std::string> AssetColumns, HeaderColumns, ItemColumns;
};

/// An operation as stored when its rows were locked.
struct TLockedOperation {
    std::string Company, Number;
    std::string Asset; ///< the header's asset, "" when it has none
    std::string Type, Ident, Situation, Closing;
    std::string Item; ///< its item's number, "" when it has none
    /// The asked asset columns; nullopt when the header has no asset or the asset row is missing.
    std::optional<TLockedColumns> AssetRow;
    TLockedColumns Header;  ///< the asked header columns
    TLockedColumns ItemRow; ///< the asked item columns, empty when it has no item
};

/// "Operação N da empresa C", for messages.
std::string OperationName(const std::string& company, const std::string& number);

/// Locks the operation's asset row, its header and its item, in this order, before anything is
/// checked: every write takes them so, and so two writes racing on one asset or operation wait
/// for each other and the later one sees what the first wrote, instead of deadlocking. nullopt
/// when the operation does not exist, also when it was deleted while this call waited for its
/// asset; a header moved to another asset meanwhile is refused. Needs a write transaction;
/// SQLite's holds the whole database already.
std::optional<TLockedOperation> LockOperation(TDatabase& db, const std::string& company,
                                              const std::string& number,
                                              const TLockRequest& request = {});

} // namespace zep::server::detail
