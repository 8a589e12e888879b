#include "tests/support/SuiteSetUpCheck.h"

#include <gtest/gtest.h>

namespace zeptest {
namespace {

class TSuiteSetUpCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override {
        settingUp_ = true;
        setUpFailed_ = false;
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (settingUp_ && result.failed())
            setUpFailed_ = true;
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        settingUp_ = false;
        // GoogleTest is about to mark the case skipped; a failure of its own outweighs that, so
        // the case is reported and counted as failed.
        if (setUpFailed_)
            ADD_FAILURE() << "the suite's set-up failed, so this case could not run";
    }

private:
    /// Between a suite's start and its first case, when its SetUpTestSuite runs.
    bool settingUp_ = false;
    bool setUpFailed_ = false;
};

} // namespace

void InstallSuiteSetUpCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpCheck);
}

} // namespace zeptest
