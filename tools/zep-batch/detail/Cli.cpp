/*
 * Sets up a CLI11 application with translated help, runs its parser, and splits code lists and
 * server addresses. Bad input does not reach the caller as an exception: Parse and SplitServer
 * catch it, fill the caller's TEarlyExit with a catalogue text and exit code 2, and return false.
 */
#include "tools/zep-batch/detail/Cli.h"
#include "tools/zep-batch/Texts.h"

#include <sstream>
#include <stdexcept>

namespace zepbatch::detail {

void PortugueseHelp(CLI::App& app) {
    auto f = app.get_formatter();
    f->label("Usage", Texts().Msg("AJUDA_USO"));
    f->label("OPTIONS", Texts().Msg("AJUDA_OPCOES"));
    f->label("REQUIRED", Texts().Msg("AJUDA_EXIGIDA"));
    f->label("TEXT", Texts().Msg("AJUDA_TEXTO"));
    f->label("INT", Texts().Msg("AJUDA_INTEIRO"));
    f->label("Excludes", Texts().Msg("AJUDA_EXCLUI"));
    f->label("Needs", Texts().Msg("AJUDA_REQUER"));
    f->column_width(36);
    // CLI11 copies these defaults into options as they are created, so this function must run
    // before the command adds its own options, or they miss the group.
    app.option_defaults()->group(Texts().Msg("AJUDA_GRUPO"));
    app.set_help_flag("-h,--help", Texts().Msg("AJUDA_AJUDA"))->group(Texts().Msg("AJUDA_GRUPO"));
}

bool Parse(CLI::App& app, int argc, const char* const* argv, TEarlyExit& exit) {
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so this handler must stay first; otherwise asking
        // for help would end with code 2.
        exit.Exit = true;
        exit.Message = app.help();
    } catch (const CLI::ParseError& e) {
        exit.Exit = true;
        exit.ExitCode = 2;
        std::string why = e.what();
        // The library's English wording is cut off to keep the option name: "--x is required"
        // passes "--x" to the catalogue text.
        if (const auto p = why.find(" is required"); p != std::string::npos)
            why = Texts().MsgFormat("ARG_FALTA", {why.substr(0, p)});
        exit.Message = Texts().MsgFormat("ARG_INV", {why}) + "\n" + Texts().Msg("ARG_AJUDA") + "\n";
    }
    return false;
}

std::vector<std::string> SplitCodes(const std::string& text) {
    std::vector<std::string> codes;
    std::stringstream in(text);
    // "10,,20," gives "10" and "20"; spaces around a code are kept.
    for (std::string code; std::getline(in, code, ',');)
        if (!code.empty())
            codes.push_back(code);
    return codes;
}

bool SplitServer(const std::string& server, std::string& host, int& port, TEarlyExit& exit) {
    const auto colon = server.rfind(':');
    try {
        if (colon == std::string::npos)
            throw std::invalid_argument(server);
        host = server.substr(0, colon);
        std::size_t used = 0;
        port = std::stoi(server.substr(colon + 1), &used);
        // std::stoi stops at the first non-digit, so the count of characters read must match the
        // rest: "srv:80x" reads 2 of 3 and is refused. Host and port may already be overwritten by
        // then, so use them only after true.
        if (used != server.size() - colon - 1 || port <= 0 || port > 65535)
            throw std::invalid_argument(server);
        return true;
    } catch (const std::exception&) {
        exit.Exit = true;
        exit.ExitCode = 2;
        exit.Message = Texts().MsgFormat("SERVIDOR_INV", {server}) + "\n";
        return false;
    }
}

} // namespace zepbatch::detail
