#pragma once
/// zep-server's command line in Portuguese: the help's wording and the parser's refusals.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace zep::server {

/// Words the help in Portuguese and shows each option's default. Call before adding options and
/// subcommands, which take these settings from their parent.
void UsePortuguese(CLI::App& app);

/// Files the subcommands under one heading and their help flags with the options. Call once
/// every subcommand is added.
void GroupSubcommands(CLI::App& app);

/// Accepts exactly one of `words`; shown in the help as the option's type ("a|b"), not in English.
CLI::Validator OneOf(std::vector<std::string> words);

/// The parser's refusal in Portuguese, naming the option or argument it is about.
std::string ParseErrorText(const CLI::ParseError& e);

} // namespace zep::server
