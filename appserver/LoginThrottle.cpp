#include "appserver/LoginThrottle.h"

#include <algorithm>

namespace zep::server {
namespace {

// Keys of the two counts. The operator is cut: whatever was typed there, the map holds little.
std::string OperatorKey(const std::string& op) {
    return "o:" + op.substr(0, 64);
}
std::string PeerKey(const std::string& peer) {
    return "a:" + peer;
}

// Counts kept at most, so a flood of made-up operator names cannot fill the memory.
constexpr std::size_t kMaxCounts = 100000;

} // namespace

long long TLoginThrottle::WaitOf(const std::string& key, Clock::time_point now) {
    const auto it = counts_.find(key);
    if (it == counts_.end() || it->second.Failures < settings_.FreeFailures)
        return 0;
    const int doublings = std::min(it->second.Failures - settings_.FreeFailures, 30);
    const long long delay = std::min<long long>(
        static_cast<long long>(settings_.FirstDelayMs) << doublings, settings_.MaxDelayMs);
    const auto until = it->second.Last + std::chrono::milliseconds(delay);
    return until > now ? std::chrono::ceil<std::chrono::milliseconds>(until - now).count() : 0;
}

long long TLoginThrottle::WaitMs(const std::string& op, const std::string& peer) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    long long wait = WaitOf(OperatorKey(op), now);
    if (settings_.CountByAddress && !peer.empty())
        wait = std::max(wait, WaitOf(PeerKey(peer), now));
    return wait;
}

void TLoginThrottle::Forget(Clock::time_point now) {
    const auto old = now - std::chrono::milliseconds(settings_.ForgetAfterMs);
    std::erase_if(counts_, [&](const auto& entry) { return entry.second.Last < old; });
    // Still full: the fewest failures go first, the ones a guesser has built up stay.
    if (counts_.size() >= kMaxCounts)
        std::erase_if(counts_, [](const auto& entry) { return entry.second.Failures <= 1; });
}

void TLoginThrottle::Failed(const std::string& op, const std::string& peer) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (counts_.size() >= kMaxCounts)
        Forget(now);
    auto add = [&](const std::string& key) {
        TCount& c = counts_[key];
        if (c.Failures > 0 && now - c.Last > std::chrono::milliseconds(settings_.ForgetAfterMs))
            c.Failures = 0;
        ++c.Failures;
        c.Last = now;
    };
    add(OperatorKey(op));
    if (settings_.CountByAddress && !peer.empty())
        add(PeerKey(peer));
}

void TLoginThrottle::Succeeded(const std::string& op) {
    std::lock_guard lock(mutex_);
    counts_.erase(OperatorKey(op));
}

} // namespace zep::server
