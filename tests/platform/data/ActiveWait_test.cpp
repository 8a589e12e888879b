#include "platform/data/ActiveWait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plat {
namespace {

// A reply that came in time keeps the next one looked for actively; one that did not has the next
// few awaited asleep (the reader asked nothing), after which the window is tried again.
TEST(ActiveWait, SpinsWhileRepliesComeInTimeAndStopsForAWhileAfterAMiss) {
    TActiveWait wait;
    int asked = 0;
    EXPECT_TRUE(wait.Try([&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(wait.Try([&] { return ++asked > 0; })) << "still spinning after a reply in time";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait.Try([&] { return false; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, TActiveWait::kWindow);
    asked = 0;
    for (int i = 0; i < TActiveWait::kAsleepAfterMiss; ++i)
        EXPECT_FALSE(wait.Try([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 0) << "asked while it should wait asleep";
    EXPECT_TRUE(wait.Try([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace plat
