// A suite whose set-up fails must fail, and CTest must not see its cases as skipped: CTest counts
// a case skipped whenever its output shows GoogleTest's skip mark.

#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Case {
    const char* Name;
    const char* Filter;
    int Code;         ///< the probe's exit code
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
    EXPECT_EQ(r.Out.find("[  SKIPPED ]"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(c.Text), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Probe, SuiteSetUpCheck,
    ::testing::Values(
        Case{"FailingSetUp", "FailingSetUp.*", 1, "the probe's database would not open"},
        Case{"ThrowingSetUp", "ThrowingSetUp.*", 1, "the probe's server would not start"},
        Case{"NonFatalSetUp", "NonFatalSetUp.*", 1, "[  FAILED  ] NonFatalSetUp.Case"},
        // Set-up failures of two suites: each suite's cases fail, the passing one still passes.
        Case{"TwoSuites", "FailingSetUp.*:Passing.*:ThrowingSetUp.*", 1, "[  FAILED  ] 2 tests"},
        // A skip in the set-up, and the ordinary results, are left as they are.
        Case{"SkippingSetUp", "SkippingSetUp.*", 0, "the probe has no server to run"},
        Case{"FailingCase", "FailingCase.*", 1, "a case's own failure"},
        Case{"Passing", "Passing.*", 0, "[  PASSED  ] 1 test"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
