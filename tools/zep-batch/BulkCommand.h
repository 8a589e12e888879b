#pragma once
/// zep-batch's commands over a selection of operations: processar, contabilizar,
/// cancelar-contabilizacao and cancelar, run by the module's bulk run (bulk/BulkRun.h).

#include "tools/zep-batch/BatchOptions.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zepbatch {

/// The exit codes of the commands over many operations.
enum TBulkExit : int {
    kExitDone = 0,   ///< every selected operation done
    kExitFailed = 1, ///< the run failed (or could not start)
    kExitArguments = 2,
    kExitRefused = 3, ///< some were refused; the others done
    kExitStopped = 4, ///< stopped by the operator
};

struct TBulkOptions {
    std::string Command; ///< processar, contabilizar, cancelar-contabilizacao, cancelar
    std::string Host = "127.0.0.1";
    int Port = 0;
    std::string Operator, PasswordFile, Company;
    std::string From, To; ///< DD/MM/YYYY; empty: no bound
    std::string Kind;     ///< transferencia or reavaliacao; empty: both
    std::string Closing;  ///< contabil or fiscal; empty: both
    std::vector<std::string> Assets;
    /// Groups and branches of the assets (the batch screen's codes), read from the company
    /// database, which they need.
    std::vector<std::string> Groups, Branches;
    std::string Database;
    std::string OperationsFile;
    int Connections = 1;
    std::string ReportFile; ///< the report as CSV there; empty: a table on standard output
};

/// True when the first argument names one of these commands.
bool IsBulkCommand(int argc, const char* const* argv);

/// Parsed arguments, or the text to print and the exit code when the command ends right away.
struct TBulkParsed : TEarlyExit {
    TBulkOptions Options;
};

TBulkParsed ParseBulkOptions(int argc, const char* const* argv);

/// Logs in, selects and runs; the report goes to `out` (or the report file), the progress and
/// the summary to `err`. Ctrl-C stops after the operations in flight. Returns a TBulkExit.
int RunBulk(const TBulkOptions& options, std::ostream& out, std::ostream& err);

} // namespace zepbatch
