#include "tools/zep-batch/BatchOptions.h"

#include <CLI/CLI.hpp>

#include <sstream>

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
    f->label("Usage", "Uso");
    f->label("OPTIONS", "OPÇÕES");
    f->label("REQUIRED", "(exigida)"); // ASCII: the help's columns count bytes
    f->label("TEXT", "TEXTO");
    f->label("INT", "INTEIRO");
    f->label("Excludes", "Exclui");
    f->label("Needs", "Requer");
    f->column_width(36);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai")->group("Opções");
}

} // namespace

TParsed ParseOptions(int argc, const char* const* argv) {
    TParsed parsed;
    TBatchOptions& o = parsed.Options;
    CLI::App app("Cadastramento automático de operações (transferência contábil ou reavaliação) "
                 "para os bens de uma seleção, pela tela do módulo, sem janela.",
                 "zep-batch");
    Portuguese(app);
    std::string server, groups, branches, assets;
    app.add_option("--server", server, "Servidor de aplicação, HOST:PORTA")->required();
    app.add_option("--database", o.Database,
                   "Banco de dados da empresa: arquivo SQLite ou conexão PostgreSQL")
        ->required();
    app.add_option("--operator", o.Operator, "Código do operador")->required();
    app.add_option("--password-file", o.PasswordFile,
                   "Arquivo com a senha do operador (primeira linha; só o dono pode lê-lo)")
        ->required();
    app.add_option("--package", o.Package, "Pacote do módulo (padrão: ../lib ao lado do programa)");
    app.add_option("--company", o.Company, "Código da empresa")->required();
    app.add_option("--groups", groups, "Grupos de bem: all, ou códigos separados por vírgula")
        ->required();
    app.add_option("--branches", branches, "Filiais: all, ou códigos separados por vírgula")
        ->required();
    app.add_option("--assets", assets,
                   "Bens: all, ou códigos internos (CDBEMATIVO) separados por vírgula")
        ->required();
    app.add_option("--date", o.Date, "Data da operação, DD/MM/AAAA")->required();
    app.add_option("--type", o.Type, "Tipo de operação")->required();
    app.add_option("--motive", o.Motive, "Motivo da operação")->required();
    app.add_option("--responsible", o.Responsible, "Operador responsável")->required();
    auto* newGroup = app.add_option("--new-group", o.NewGroup, "Transferência: novo grupo de bem");
    auto* newType =
        app.add_option("--new-type", o.NewType, "Transferência: novo tipo de depreciação");
    auto* closing = app.add_option("--closing", o.Closing, "Reavaliação: contabil ou fiscal")
                        ->check(CLI::IsMember({"contabil", "fiscal"}))
                        ->type_name("contabil|fiscal");
    auto* life = app.add_option("--remaining-life", o.RemainingLife,
                                "Reavaliação: vida útil restante em meses");
    auto* value =
        app.add_option("--remaining-value", o.RemainingValue, "Reavaliação: valor restante");
    for (auto* t : {newGroup, newType})
        for (auto* r : {closing, life, value})
            t->excludes(r);
    app.add_option("--notes", o.Notes, "Observações da operação");
    auto* preview = app.add_flag("--preview", o.Preview,
                                 "Prévia: mostra o que o cadastramento gravaria, nos dois livros, "
                                 "sem enviar nada nem sortear números");
    app.add_option("--csv", o.CsvFile, "Prévia em arquivo CSV (UTF-8, \";\", vírgula decimal)")
        ->needs(preview);
    app.add_option("--json", o.JsonFile, "Prévia em arquivo JSON")->needs(preview);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.Exit = true;
        parsed.Message = app.help();
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.Exit = true;
        parsed.ExitCode = 2;
        std::string why = e.what();
        if (const auto p = why.find(" is required"); p != std::string::npos)
            why = "falta a opção " + why.substr(0, p);
        parsed.Message = "Argumentos inválidos: " + why + "\nUse --help para ver as opções.\n";
        return parsed;
    }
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
        parsed.Message = "Servidor inválido: \"" + server + "\" (use HOST:PORTA).\n";
        return parsed;
    }
    o.Groups = ToChoice(groups);
    o.Branches = ToChoice(branches);
    o.Assets = ToChoice(assets);
    return parsed;
}

} // namespace zepbatch
