#include "tests/support/SuiteSetUpCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace zeptest {
namespace {

class TSuiteSetUpCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override { settingUp_ = &suite; }
    void OnTestStart(const ::testing::TestInfo&) override { settingUp_ = nullptr; }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { settingUp_ = nullptr; }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!settingUp_ || !result.failed())
            return;
        // The default printer, installed before this listener, has shown the failure already.
        std::cout << "[  FAILED  ] " << settingUp_->name()
                  << ": the suite's set-up failed, so its cases cannot run" << std::endl;
        std::fflush(nullptr);
        std::exit(1);
    }

private:
    /// The suite between its start and its first case, when its SetUpTestSuite runs.
    const ::testing::TestSuite* settingUp_ = nullptr;
};

} // namespace

void InstallSuiteSetUpCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpCheck);
}

} // namespace zeptest
