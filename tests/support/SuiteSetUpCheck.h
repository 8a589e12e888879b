#pragma once
/// GoogleTest marks every case of a suite whose SetUpTestSuite failed as skipped, and CTest then
/// counts them skipped: a suite that cannot even set up would pass unnoticed. Every test binary
/// runs with this check (tests/support/GTestMain.cpp, or its own main calls it), which turns such
/// a failure into a failed run before any case is skipped.

namespace zeptest {

/// Adds the check to GoogleTest's listeners; call after InitGoogleTest. A failure reported while
/// a suite sets up (an assertion, or an exception of SetUpTestSuite) ends the process with exit
/// code 1 once GoogleTest has printed it. A suite that skips itself (GTEST_SKIP in
/// SetUpTestSuite, as when no PostgreSQL server is given) is still skipped.
void InstallSuiteSetUpCheck();

} // namespace zeptest
