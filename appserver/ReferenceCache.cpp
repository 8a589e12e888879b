/*
 * Answers from a mutex-guarded map while an entry is unexpired; otherwise it runs the loader and
 * stores the result.
 */
#include "appserver/ReferenceCache.h"

namespace zep::server {

std::optional<TRow> TReferenceCache::Get(const std::string& key,
                                         const std::function<std::optional<TRow>()>& load) {
    if (lifetime_.count() <= 0)
        return load();
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end() && it->second.Until > now)
            return it->second.Row;
    }
    // Runs unlocked, so a slow load holds up no other key; two callers missing together both load.
    auto row = load();
    std::lock_guard lock(mutex_);
    if (entries_.size() > 10000)
        entries_.clear(); // bounded: the keys are few in practice
    entries_[key] = TEntry{row, now + lifetime_};
    return row;
}

} // namespace zep::server
