// The main of every test binary that has no main of its own.

#include "tests/support/SuiteSetUpCheck.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    zeptest::InstallSuiteSetUpCheck();
    return RUN_ALL_TESTS();
}
