/*
 * Gives a CLI11 command line its Portuguese help and refusals. UsePortuguese sets labels and
 * defaults that later options and subcommands inherit, GroupSubcommands then walks the subcommands
 * already added, and ParseErrorText is for the exception a failed parse throws. That last step
 * recognises the library's English sentences by their wording, so it depends on CLI11 keeping
 * them; a sentence it does not recognise ends in a general refusal.
 */
#include "appserver/CommandLine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace zep::server {
namespace {

constexpr const char* kGroup = "Opções";

/// What follows `prefix` in `text`, or nullopt when `text` does not start with it.
std::optional<std::string> After(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return std::nullopt;
    return std::string(text.substr(prefix.size()));
}

/// What comes before `suffix` in `text`, or nullopt when `text` does not end with it.
std::optional<std::string> Before(std::string_view text, std::string_view suffix) {
    if (!text.ends_with(suffix))
        return std::nullopt;
    return std::string(text.substr(0, text.size() - suffix.size()));
}

} // namespace

void UsePortuguese(CLI::App& app) {
    auto f = app.get_formatter();
    for (const auto& [key, label] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Usage", "Uso"},
                                                                    {"OPTIONS", "OPÇÕES"},
                                                                    {"SUBCOMMAND", "SUBCOMANDO"},
                                                                    {"SUBCOMMANDS", "SUBCOMANDOS"},
                                                                    {"REQUIRED", "OBRIGATÓRIA"},
                                                                    {"Positionals", "Argumentos"},
                                                                    {"TEXT", "TEXTO"},
                                                                    {"INT", "INTEIRO"},
                                                                    {"UINT", "INTEIRO"},
                                                                    {"FLOAT", "NÚMERO"},
                                                                    {"Env", "variável"},
                                                                    {"Needs", "Exige"},
                                                                    {"Excludes", "Exclui"}})
        f->label(key, label);
    f->column_width(40);
    // The default shown in the help is captured when an option is added, so the variable bound to
    // it must already hold its default by then.
    app.option_defaults()->group(kGroup)->always_capture_default();
    app.set_help_flag("-h,--help", "Mostra esta ajuda e termina")->group(kGroup);
}

// CLI11 takes an empty string from a validator as acceptance and any other as the error text. A
// mismatch returns the value itself, which the library puts after the option's name and a colon;
// ParseErrorText keeps only the name. The words are captured by copy, so the validator does not
// depend on the caller's vector.
CLI::Validator OneOf(std::vector<std::string> words) {
    return CLI::Validator(
        [words](std::string& value) {
            return std::find(words.begin(), words.end(), value) != words.end() ? std::string()
                                                                               : value;
        },
        "");
}

void GroupSubcommands(CLI::App& app) {
    // The empty filter lists every direct subcommand; without an argument CLI11 would give only
    // those found by a parse. Subcommands of subcommands are not visited.
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group("Subcomandos");
        if (CLI::Option* help = sub->get_help_ptr())
            help->group(kGroup);
    }
}

// The exception's type chooses the pattern and the message supplies the name. When the type fits
// but the wording does not, control falls through to the general sentence at the end.
std::string ParseErrorText(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        if (what == "A subcommand")
            return "Informe um subcomando (zep-server --help lista os subcomandos).";
        if (const auto name = Before(what, " is required"))
            return "Falta " + *name + ", que é obrigatório.";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        for (const char* p : {"The following argument was not expected: ",
                              "The following arguments were not expected: "})
            if (const auto at = what.find(p); at != std::string::npos)
                return "Argumento não esperado: " + what.substr(at + std::strlen(p)) + ".";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (const auto rest = After(what, "Could not convert: ")) {
            // "Could not convert: --port = abc" becomes "Valor inválido para --port: abc."; the 3
            // skips " = ".
            const auto eq = rest->find(" = ");
            if (eq != std::string::npos)
                return "Valor inválido para " + rest->substr(0, eq) + ": " + rest->substr(eq + 3) +
                       ".";
        }
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e)) {
        const auto colon = what.find(':');
        if (colon != std::string::npos)
            return "Valor inválido para " + what.substr(0, colon) + ".";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const auto to = what.find(" arguments to ");
        if (to != std::string::npos) {
            // The name lies between " arguments to ", which is 14 characters long, and the comma:
            // "Expected exactly 1 arguments to --port, got 0" gives "--port". Without a comma the
            // length is larger than what is left, and substr stops at the end of the text.
            const auto comma = what.find(',', to);
            return "Falta o valor de " + what.substr(to + 14, comma - to - 14) + ".";
        }
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e)) {
        const auto p = what.find(" requires ");
        if (p != std::string::npos)
            return what.substr(0, p) + " exige " + what.substr(p + 10) + ".";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        const auto p = what.find(" excludes ");
        if (p != std::string::npos)
            return what.substr(0, p) + " não pode vir com " + what.substr(p + 10) + ".";
    }
    return "Linha de comando inválida (zep-server --help mostra as opções).";
}

} // namespace zep::server
