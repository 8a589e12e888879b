// zep-batch: the batch screen's run from a terminal.

#include "tools/zep-batch/BatchOptions.h"
#include "tools/zep-batch/BatchRun.h"
#include "tools/zep-batch/BulkCommand.h"

#include <iostream>

// The bulk form is tested on the raw arguments first because it has its own parser and options. On
// either path an early exit runs nothing: its message goes to standard output for code 0,
// otherwise to standard error.
int main(int argc, char** argv) {
    if (zepbatch::IsBulkCommand(argc, argv)) {
        const zepbatch::TBulkParsed parsed = zepbatch::ParseBulkOptions(argc, argv);
        if (parsed.Exit) {
            (parsed.ExitCode == 0 ? std::cout : std::cerr) << parsed.Message;
            return parsed.ExitCode;
        }
        return zepbatch::RunBulk(parsed.Options, std::cout, std::cerr);
    }
    const zepbatch::TParsed parsed = zepbatch::ParseOptions(argc, argv);
    if (parsed.Exit) {
        (parsed.ExitCode == 0 ? std::cout : std::cerr) << parsed.Message;
        return parsed.ExitCode;
    }
    return zepbatch::RunBatch(parsed.Options, std::cout, std::cerr);
}
