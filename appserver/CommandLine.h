#pragma once
/// zep-server's command line in Portuguese: the help's wording and the parser's refusals.

#include <CLI/CLI.hpp>

#include <string>

namespace zep::server {

/// Words the help in Portuguese and shows each option's default. Call before adding options and
/// subcommands, which take these settings from their parent.
void UsePortuguese(CLI::App& app);

/// The parser's refusal in Portuguese, naming the option or argument it is about.
std::string ParseErrorText(const CLI::ParseError& e);

} // namespace zep::server
