#include "tools/zep-batch/BatchOptions.h"
#include "tools/zep-batch/Texts.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <string_view>
#include <vector>

namespace zepbatch {

namespace {

/// "all" or a comma-separated list of codes.
TChoice ToChoice(const std::string& text) {
    TChoice c;
    if (text == "all" || text == "todos") {
        c.All = true;
        return c;
    }
    std::stringstream in(text);
    for (std::string code; std::getline(in, code, ',');)
        if (!code.empty())
            c.Codes.push_back(code);
    return c;
}

/// The help in Portuguese, like the rest of the product.
void Portuguese(CLI::App& app) {
    auto f = app.get_formatter();
    f->label("Usage", Texts().Msg("AJUDA_USO"));
    f->label("OPTIONS", Texts().Msg("AJUDA_OPCOES"));
    f->label("REQUIRED", Texts().Msg("AJUDA_EXIGIDA"));
    f->label("TEXT", Texts().Msg("AJUDA_TEXTO"));
    f->label("INT", Texts().Msg("AJUDA_INTEIRO"));
    f->label("Excludes", Texts().Msg("AJUDA_EXCLUI"));
    f->label("Needs", Texts().Msg("AJUDA_REQUER"));
    f->column_width(36);
    app.option_defaults()->group(Texts().Msg("AJUDA_GRUPO"));
    app.set_help_flag("-h,--help", Texts().Msg("AJUDA_AJUDA"))->group(Texts().Msg("AJUDA_GRUPO"));
}

/// The login and the company, which every form of the command takes.
void AddLogin(CLI::App& app, TBatchOptions& o, std::string& server) {
    app.add_option("--server", server, Texts().Msg("OPC_SERVER"))->required();
    app.add_option("--database", o.Database, Texts().Msg("OPC_DATABASE"))->required();
    app.add_option("--operator", o.Operator, Texts().Msg("OPC_OPERATOR"))->required();
    app.add_option("--password-file", o.PasswordFile, Texts().Msg("OPC_PASSWORD_FILE"))->required();
    app.add_option("--package", o.Package, Texts().Msg("OPC_PACKAGE"));
    app.add_option("--company", o.Company, Texts().Msg("OPC_COMPANY"))->required();
}

/// Parses with `app`; false, with `parsed` saying how the command ends, when it ends here.
bool Parse(CLI::App& app, int argc, const char* const* argv, TParsed& parsed) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.Exit = true;
        parsed.Message = app.help();
        return false;
    } catch (const CLI::ParseError& e) {
        parsed.Exit = true;
        parsed.ExitCode = 2;
        std::string why = e.what();
        if (const auto p = why.find(" is required"); p != std::string::npos)
            why = Texts().MsgFormat("ARG_FALTA", {why.substr(0, p)});
        parsed.Message =
            Texts().MsgFormat("ARG_INV", {why}) + "\n" + Texts().Msg("ARG_AJUDA") + "\n";
        return false;
    }
    return true;
}

/// HOST:PORT into the options; false, with `parsed` saying so, when it is not one.
bool ServerAddress(const std::string& server, TParsed& parsed) {
    TBatchOptions& o = parsed.Options;
    const auto colon = server.rfind(':');
    try {
        if (colon == std::string::npos)
            throw std::invalid_argument(server);
        o.Host = server.substr(0, colon);
        std::size_t used = 0;
        o.Port = std::stoi(server.substr(colon + 1), &used);
        if (used != server.size() - colon - 1 || o.Port <= 0 || o.Port > 65535)
            throw std::invalid_argument(server);
    } catch (const std::exception&) {
        parsed.Exit = true;
        parsed.ExitCode = 2;
        parsed.Message = Texts().MsgFormat("SERVIDOR_INV", {server}) + "\n";
        return false;
    }
    return true;
}

/// `zep-batch relatorio ...`: the program name, then the arguments after the word.
TParsed ParseReport(int argc, const char* const* argv) {
    TParsed parsed;
    TBatchOptions& o = parsed.Options;
    o.Report = true;
    CLI::App app(Texts().Msg("AJUDA_RELATORIO"), "zep-batch relatorio");
    Portuguese(app);
    std::string server;
    AddLogin(app, o, server);
    auto* from = app.add_option("--from", o.From, Texts().Msg("OPC_FROM"));
    auto* to = app.add_option("--to", o.To, Texts().Msg("OPC_TO"));
    from->needs(to);
    to->needs(from);
    app.add_option("--pdf", o.PdfFile, Texts().Msg("OPC_PDF"))->required();
    if (!Parse(app, argc, argv, parsed))
        return parsed;
    ServerAddress(server, parsed);
    return parsed;
}

} // namespace

TParsed ParseOptions(int argc, const char* const* argv) {
    if (argc > 1 && std::string_view(argv[1]) == "relatorio") {
        std::vector<const char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        return ParseReport(static_cast<int>(rest.size()), rest.data());
    }
    TParsed parsed;
    TBatchOptions& o = parsed.Options;
    CLI::App app(Texts().Msg("AJUDA"), "zep-batch");
    Portuguese(app);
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
    auto* closing = app.add_option("--closing", o.Closing, Texts().Msg("OPC_CLOSING"))
                        ->check(CLI::IsMember({"contabil", "fiscal"}))
                        ->type_name("contabil|fiscal");
    auto* life =
        app.add_option("--remaining-life", o.RemainingLife, Texts().Msg("OPC_REMAINING_LIFE"));
    auto* value =
        app.add_option("--remaining-value", o.RemainingValue, Texts().Msg("OPC_REMAINING_VALUE"));
    for (auto* t : {newGroup, newType})
        for (auto* r : {closing, life, value})
            t->excludes(r);
    app.add_option("--notes", o.Notes, Texts().Msg("OPC_NOTES"));
    auto* preview = app.add_flag("--preview", o.Preview, Texts().Msg("OPC_PREVIEW"));
    app.add_option("--csv", o.CsvFile, Texts().Msg("OPC_CSV"))->needs(preview);
    app.add_option("--json", o.JsonFile, Texts().Msg("OPC_JSON"))->needs(preview);

    if (!Parse(app, argc, argv, parsed) || !ServerAddress(server, parsed))
        return parsed;
    o.Groups = ToChoice(groups);
    o.Branches = ToChoice(branches);
    o.Assets = ToChoice(assets);
    return parsed;
}

} // namespace zepbatch
