#pragma once
// The processor time the calling thread has used, for tests that a wait sleeps rather than spins.

#include <chrono>
#include <ctime>

namespace zeptest {

inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace zeptest
