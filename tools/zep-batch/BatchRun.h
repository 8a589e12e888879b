#pragma once
/// zep-batch's run: the module opened as the shell opens it, and the batch screen driven as an
/// operator drives it, with every dialog answered from the command line.

#include "tools/zep-batch/BatchOptions.h"

#include <iosfwd>

namespace zepbatch {

/// Logs in, loads the package, opens the transfer screen with the company, opens the batch
/// screen from it, fills it and confirms. Prints the number of operations created on `out`;
/// every message the screens show, and the reason of any other failure, on `err`. Returns the
/// exit code: 0 when the run stored its operations, 1 otherwise.
int RunBatch(const TBatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace zepbatch
