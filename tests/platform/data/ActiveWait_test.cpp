#include "platform/data/ActiveWait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plat {
namespace {

// A reply that came in time keeps the next one looked for actively; one that did not has the next
// few awaited asleep (the reader asked nothing), after which the window is tried again. (Only
// what holds however the scheduler delays this thread between looks.)
TEST(ActiveWait, SpinsWhileRepliesComeInTimeAndStopsForAWhileAfterAMiss) {
    TActiveWait wait;
    int asked = 0;
    const auto ready = [&] { return ++asked > 0; };
    EXPECT_TRUE(wait.Try(ready));
    EXPECT_TRUE(wait.Try(ready)) << "still looking after a reply in time";
    EXPECT_EQ(asked, 2);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait.Try([] { return false; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, TActiveWait::kWindow);
    asked = 0;
    for (int i = 0; i < TActiveWait::kAsleepAfterMiss; ++i)
        EXPECT_FALSE(wait.Try(ready));
    EXPECT_EQ(asked, 0) << "asked while it should wait asleep";
    EXPECT_TRUE(wait.Try(ready));
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace plat
