#pragma once
/// Slows down guessing: after a few failed logins of one operator, or from one client address,
/// each further attempt is refused without checking the password until a wait has passed that
/// doubles with every failure.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zep::server {

struct TLoginThrottleSettings {
    /// Failures in a row that cost no wait.
    int FreeFailures = 3;
    /// The wait after the first failure beyond those; it doubles with each further one.
    int FirstDelayMs = 1000;
    int MaxDelayMs = 5 * 60 * 1000;
    /// A count no failure has added to for this long starts again from zero.
    int ForgetAfterMs = 30 * 60 * 1000;
    /// False when the server's peers are a balancer: their address is the balancer's, the same
    /// for every client, so counting by it would slow every operator's login after anyone's
    /// failures. Only the operator's count applies then.
    bool CountByAddress = true;
};

class TLoginThrottle {
public:
    explicit TLoginThrottle(TLoginThrottleSettings settings = {}) : settings_(settings) {}

    /// Milliseconds still to wait before a login of `op` from `peer` may be tried; 0: now. An
    /// empty peer (no address known) counts by operator only.
    long long WaitMs(const std::string& op, const std::string& peer);
    /// A login failed (a wrong operator or password alike, so the counts say nothing of which
    /// operators exist).
    void Failed(const std::string& op, const std::string& peer);
    /// A login succeeded: the operator's count starts again. The address's does not, or one
    /// account of their own would let a guesser try every other at full speed.
    void Succeeded(const std::string& op);

private:
    using Clock = std::chrono::steady_clock;
    struct TCount {
        int Failures = 0;
        Clock::time_point Last;
    };
    long long WaitOf(const std::string& key, Clock::time_point now);
    void Forget(Clock::time_point now);

    TLoginThrottleSettings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, TCount> counts_;
};

} // namespace zep::server
