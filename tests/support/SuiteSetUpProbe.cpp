// Suites that fail or skip while they set up, for SuiteSetUpCheck_test.cpp; not a test itself.

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FailingSetUp : public ::testing::Test {
protected:
    // SuiteSetUpCheck_test.cpp searches the output for this message, so both texts change
    // together. FAIL() also leaves the set-up at once.
    static void SetUpTestSuite() { FAIL() << "the probe's database would not open"; }
};
TEST_F(FailingSetUp, Case) {}

class ThrowingSetUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { throw std::runtime_error("the probe's server would not start"); }
};
TEST_F(ThrowingSetUp, Case) {}

class NonFatalSetUp : public ::testing::Test {
protected:
    // ADD_FAILURE() records a failure but lets the set-up run to its end; the empty case below
    // must still come out as failed.
    static void SetUpTestSuite() { ADD_FAILURE() << "the probe's seed was short"; }
};
TEST_F(NonFatalSetUp, Case) {}

class SkippingSetUp : public ::testing::Test {
protected:
    // A skip is no failure, so the run must exit with 0.
    static void SetUpTestSuite() { GTEST_SKIP() << "the probe has no server to run against"; }
};
TEST_F(SkippingSetUp, Case) {}

class FailingCase : public ::testing::Test {};
TEST_F(FailingCase, AfterAGoodSetUp) {
    FAIL() << "a case's own failure";
}
TEST(Passing, Case) {}

} // namespace
