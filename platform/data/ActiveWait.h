#pragma once
/// Waiting for a peer's reply without sleeping, for a short while first.

#include <sched.h>

#include <chrono>

namespace plat {

/// On a virtual machine a thread put to sleep is woken tens of microseconds late, as long as a
/// loopback round trip itself, so a reply that comes within a small call's time is looked for
/// without sleeping first. That pays only while replies do come within the window: after one that
/// did not, the next few are awaited asleep, so waiters on a loaded machine (or on slow calls)
/// do not spin in vain. One per connection; not shared between threads.
class TActiveWait {
public:
    /// Past a small call's answer on PostgreSQL, short enough that a waiter costs next to nothing.
    static constexpr std::chrono::microseconds kWindow{200};
    /// Replies awaited asleep after one that did not come within the window.
    static constexpr int kAsleepAfterMiss = 16;

    /// Calls `ready` (which must not block) until it answers true or the window has passed,
    /// yielding the processor between calls; false when it did not answer true, at once when the
    /// last reply came too late for spinning to pay.
    template <class TReady> bool Try(TReady&& ready) {
        if (asleep_ > 0) {
            --asleep_;
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + kWindow;
        while (!ready()) {
            if (std::chrono::steady_clock::now() >= until) {
                asleep_ = kAsleepAfterMiss;
                return false;
            }
            ::sched_yield();
        }
        return true;
    }

private:
    int asleep_ = 0;
};

} // namespace plat
