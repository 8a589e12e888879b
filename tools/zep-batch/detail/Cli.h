#pragma once
/// What every zep-batch command line shares: the Portuguese help, the reading of the arguments
/// with its refusals, and the server's HOST:PORT.

#include "tools/zep-batch/BatchOptions.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace zepbatch::detail {

/// The help's labels and the help option in Portuguese, like the rest of the product.
void PortugueseHelp(CLI::App& app);

/// Parses the arguments; on help or on arguments it cannot use, fills `exit` (help on standard
/// output with 0, the refusal with 2) and returns false.
bool Parse(CLI::App& app, int argc, const char* const* argv, TEarlyExit& exit);

/// The codes of a comma-separated list, empty ones passed over.
std::vector<std::string> SplitCodes(const std::string& text);

/// HOST:PORT into host and port; a refusal fills `exit` and returns false.
bool SplitServer(const std::string& server, std::string& host, int& port, TEarlyExit& exit);

} // namespace zepbatch::detail
