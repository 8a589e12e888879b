#pragma once
/// A short-lived cache of reference rows that a batch asks for once per asset (a group with a
/// depreciation type), so thousands of identical questions cost one query per lifetime.

#include "appserver/Database.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zep::server {

class TReferenceCache {
public:
    /// `lifetimeMs`: how long a row is reused; 0 turns the cache off. A change to the reference
    /// tables shows after at most this long.
    explicit TReferenceCache(int lifetimeMs) : lifetime_(lifetimeMs) {}

    /// The cached answer for the key, or the one `load` gives (nullopt: no row; also cached).
    std::optional<TRow> Get(const std::string& key,
                            const std::function<std::optional<TRow>()>& load);

private:
    struct TEntry {
        std::optional<TRow> Row;
        std::chrono::steady_clock::time_point Until;
    };
    std::chrono::milliseconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, TEntry> entries_;
};

} // namespace zep::server
