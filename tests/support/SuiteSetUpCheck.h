#pragma once
/// GoogleTest marks every case of a suite whose SetUpTestSuite failed as skipped, and CTest then
/// counts them skipped: a suite that cannot even set up would pass unnoticed. Every test binary
/// runs with this check (tests/support/GTestMain.cpp, or its own main calls it), which makes
/// such a suite's cases fail.

namespace zeptest {

/// Adds the check to GoogleTest's listeners; call after InitGoogleTest. After a failure reported
/// while a suite sets up (an assertion, or an exception of SetUpTestSuite), each of its cases is
/// reported and counted as failed instead of skipped. A GTEST_SKIP in SetUpTestSuite is left as
/// GoogleTest takes it.
void InstallSuiteSetUpCheck();

} // namespace zeptest
