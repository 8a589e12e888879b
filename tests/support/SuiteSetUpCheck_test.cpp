// A suite whose set-up fails must fail its run, and CTest must not see it as skipped: CTest counts
// a case skipped whenever its output shows GoogleTest's skip mark.

#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Case {
    const char* Filter;
    int Code;         ///< the probe's exit code
    bool ShowsSkip;   ///< whether its output carries the skip mark CTest looks for
    const char* Text; ///< a text its output shows
};

class SuiteSetUpCheck : public ::testing::TestWithParam<Case> {};

TEST_P(SuiteSetUpCheck, FailedSetUpFailsTheRun) {
    const Case& c = GetParam();
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        ("zep-setup-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto r = zeptest::RunCommand(
        {ZEP_TEST_SETUP_PROBE, std::string("--gtest_filter=") + c.Filter}, folder);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.Code, c.Code) << r.Out << r.Err;
    EXPECT_EQ(r.Out.find("[  SKIPPED ]") != std::string::npos, c.ShowsSkip) << r.Out;
    EXPECT_NE(r.Out.find(c.Text), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Probe, SuiteSetUpCheck,
    ::testing::Values(Case{"FailingSetUp.*", 1, false, "the probe's database would not open"},
                      Case{"ThrowingSetUp.*", 1, false, "the probe's server would not start"},
                      Case{"NonFatalSetUp.*", 1, false, "NonFatalSetUp: the suite's set-up failed"},
                      // Skipping is still skipping, and the check leaves ordinary results alone.
                      Case{"SkippingSetUp.*", 0, true, "the probe has no server to run against"},
                      Case{"FailingCase.*", 1, false, "a case's own failure"},
                      Case{"Passing.*", 0, false, "[  PASSED  ] 1 test"}));

} // namespace
