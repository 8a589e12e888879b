/*
 * Turns the command line into a TParsed, through one of two CLI11 parsers picked by the first
 * argument: the batch form or the register form. Both share the login options, which are bound
 * straight to the fields of the result, while the server and the three selections land in local
 * strings first. Those strings hold nothing until the parse has run, so they are split into host,
 * port and codes only after it succeeds.
 */
#include "tools/zep-batch/BatchOptions.h"
#include "tools/zep-batch/Texts.h"
#include "tools/zep-batch/detail/Cli.h"

#include <CLI/CLI.hpp>

#include <string_view>
#include <vector>

namespace zepbatch {

namespace {

/// "all" or a comma-separated list of codes.
TChoice ToChoice(const std::string& text) {
    // The two words count only as the whole text and in lower case: "all,01" goes to SplitCodes
    // like any other list.
    TChoice c;
    if (text == "all" || text == "todos") {
        c.All = true;
        return c;
    }
    c.Codes = detail::SplitCodes(text);
    return c;
}

/// The login and the company, which every form of the command takes.
void AddLogin(CLI::App& app, TBatchOptions& o, std::string& server) {
    // CLI11 keeps a reference to server and writes it during the parse, so the caller's string
    // must outlive that call.
    app.add_option("--server", server, Texts().Msg("OPC_SERVER"))->required();
    app.add_option("--database", o.Database, Texts().Msg("OPC_DATABASE"))->required();
    app.add_option("--operator", o.Operator, Texts().Msg("OPC_OPERATOR"))->required();
    app.add_option("--password-file", o.PasswordFile, Texts().Msg("OPC_PASSWORD_FILE"))->required();
    app.add_option("--package", o.Package, Texts().Msg("OPC_PACKAGE"));
    app.add_option("--company", o.Company, Texts().Msg("OPC_COMPANY"))->required();
}

/// `zep-batch relatorio ...`: the program name, then the arguments after the word.
TParsed ParseReport(int argc, const char* const* argv) {
    TParsed parsed;
    TBatchOptions& o = parsed.Options;
    o.Report = true;
    CLI::App app(Texts().Msg("AJUDA_RELATORIO"), "zep-batch relatorio");
    detail::PortugueseHelp(app);
    std::string server;
    AddLogin(app, o, server);
    auto* from = app.add_option("--from", o.From, Texts().Msg("OPC_FROM"));
    auto* to = app.add_option("--to", o.To, Texts().Msg("OPC_TO"));
    // Each date needs the other, so a period has both ends or neither; --from alone is refused.
    from->needs(to);
    to->needs(from);
    app.add_option("--pdf", o.PdfFile, Texts().Msg("OPC_PDF"))->required();
    if (!detail::Parse(app, argc, argv, parsed))
        return parsed;
    detail::SplitServer(server, parsed.Options.Host, parsed.Options.Port, parsed);
    return parsed;
}

} // namespace

TParsed ParseOptions(int argc, const char* const* argv) {
    if (argc > 1 && std::string_view(argv[1]) == "relatorio") {
        // The word is dropped and the program name kept: "zep-batch relatorio --pdf a.pdf" is
        // parsed as "zep-batch --pdf a.pdf", with a count of 3.
        std::vector<const char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        return ParseReport(static_cast<int>(rest.size()), rest.data());
    }
    TParsed parsed;
    TBatchOptions& o = parsed.Options;
    CLI::App app(Texts().Msg("AJUDA"), "zep-batch");
    detail::PortugueseHelp(app);
    std::string server, groups, branches, assets;
    AddLogin(app, o, server);
    app.add_option("--groups", groups, Texts().Msg("OPC_GROUPS"))->required();
    app.add_option("--branches", branches, Texts().Msg("OPC_BRANCHES"))->required();
    app.add_option("--assets", assets, Texts().Msg("OPC_ASSETS"))->required();
    app.add_option("--date", o.Date, Texts().Msg("OPC_DATE"))->required();
    app.add_option("--type", o.Type, Texts().Msg("OPC_TYPE"))->required();
    app.add_option("--motive", o.Motive, Texts().Msg("OPC_MOTIVE"))->required();
    app.add_option("--responsible", o.Responsible, Texts().Msg("OPC_RESPONSIBLE"))->required();
    auto* newGroup = app.add_option("--new-group", o.NewGroup, Texts().Msg("OPC_NEW_GROUP"));
    auto* newType = app.add_option("--new-type", o.NewType, Texts().Msg("OPC_NEW_TYPE"));
    // The run takes any closing other than "contabil" as Fiscal, so this check keeps a mistyped
    // word from choosing it.
    auto* closing = app.add_option("--closing", o.Closing, Texts().Msg("OPC_CLOSING"))
                        ->check(CLI::IsMember({"contabil", "fiscal"}))
                        ->type_name("contabil|fiscal");
    // Bound to an optional, so the run types this field only when the option was given.
    auto* life =
        app.add_option("--remaining-life", o.RemainingLife, Texts().Msg("OPC_REMAINING_LIFE"));
    auto* value =
        app.add_option("--remaining-value", o.RemainingValue, Texts().Msg("OPC_REMAINING_VALUE"));
    // Excludes all six pairs across the two sets; options within one set can still be combined.
    for (auto* t : {newGroup, newType})
        for (auto* r : {closing, life, value})
            t->excludes(r);
    app.add_option("--notes", o.Notes, Texts().Msg("OPC_NOTES"));
    auto* preview = app.add_flag("--preview", o.Preview, Texts().Msg("OPC_PREVIEW"));
    app.add_option("--csv", o.CsvFile, Texts().Msg("OPC_CSV"))->needs(preview);
    app.add_option("--json", o.JsonFile, Texts().Msg("OPC_JSON"))->needs(preview);
    // The range starts at 1 because 0, the default, means no projection.
    app.add_option("--projecao", o.ProjectionMonths, Texts().Msg("OPC_PROJECAO"))
        ->needs(preview)
        ->check(CLI::Range(1, 1200))
        ->type_name("MESES");

    // The order matters: server is filled by Parse, so it is split only when that succeeded.
    if (!detail::Parse(app, argc, argv, parsed) ||
        !detail::SplitServer(server, parsed.Options.Host, parsed.Options.Port, parsed))
        return parsed;
    o.Groups = ToChoice(groups);
    o.Branches = ToChoice(branches);
    o.Assets = ToChoice(assets);
    return parsed;
}

} // namespace zepbatch
