/*
 * Runs the zep-server binary as a child process, one command line per table entry, and checks its
 * exit code, fragments of its two output streams, texts that must not appear and the files it
 * leaves behind. A single SQLite database is migrated and seeded once for the whole suite, while
 * each case gets its own temporary folder. The fixture puts the real database URL and folder into
 * the arguments just before launching. Cases share that database, so a grant made by one stays in
 * place for those that run after it.
 */
#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "tests/support/Command.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

/// A zep-server command and what it must answer. "{db}" stands for the seeded demo database,
/// "{dir}" for a private folder.
struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    // Out and Err are fragments looked for anywhere in the matching stream, not the complete text
    // expected there.
    std::string Out;
    std::string Err;
    /// Texts that must appear nowhere in the output (the parser's English, a raw statement).
    std::vector<std::string> Never;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as TCase. Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

class AdminCommands : public testing::TestWithParam<TCase> {
protected:
    static void SetUpTestSuite() {
        database = new zeptest::TTestDatabase(zep::server::TProduct::SQLite);
        auto db = database->Connect();
        // The tables must exist before SeedDemo fills them, so the migration comes first.
        zep::server::Migrate(*db);
        zep::server::TDemoOptions options;
        options.Password = "senha-de-teste";
        options.AssetsFirstCompany = 40;
        options.AssetsSecondCompany = 2;
        zep::server::SeedDemo(*db, options);
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void SetUp() override {
        // The process id keeps parallel test runs apart. For a parameterised test, name() contains
        // a slash, as in "AnswerTruthfullyInPortuguese/NoDatabase", so the path is two levels deep
        // and needs create_directories rather than create_directory.
        folder_ = std::filesystem::temp_directory_path() /
                  ("zep-admin-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        for (auto p : {folder_ / "out", folder_ / "err"})
            std::filesystem::remove(p);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    zeptest::TOutcome Run(std::vector<std::string> args) {
        std::vector<std::string> all = {ZEP_SERVER_BINARY};
        // Taken by value because the marks are replaced in place. "sqlite:{dir}/novo.db" becomes
        // "sqlite:", the case's folder and "/novo.db". Only the first occurrence of each mark in
        // an argument is replaced.
        for (std::string a : args) {
            for (const auto& [mark, value] :
                 {std::pair<std::string, std::string>{"{db}", database->Url()},
                  {"{dir}", folder_.string()}})
                if (const auto p = a.find(mark); p != std::string::npos)
                    a.replace(p, mark.size(), value);
            all.push_back(a);
        }
        return zeptest::RunCommand(all, folder_ / "run");
    }

    // Static because GoogleTest builds a new fixture object for each case; only static members
    // outlive one and can hold the seeded database.
    static inline zeptest::TTestDatabase* database = nullptr;
    std::filesystem::path folder_;
};

TEST_P(AdminCommands, AnswerTruthfullyInPortuguese) {
    const TCase& c = GetParam();
    // Run hands this folder to RunCommand, so it is created first.
    std::filesystem::create_directories(folder_ / "run");
    const zeptest::TOutcome r = Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << r.Out << r.Err;
    EXPECT_NE(r.Out.find(c.Out), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
    // Both streams are searched together, so a forbidden text fails the case whichever one it was
    // written to.
    for (const std::string& never : c.Never)
        EXPECT_EQ((r.Out + r.Err).find(never), std::string::npos) << never;
    // Only migrate (and the demo) may leave a new SQLite file behind.
    if (c.Args.empty() || c.Args.front() != "migrate") {
        for (const char* name : {"missing.db", "zep.db"})
            EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
    }
}

// The search is case-sensitive: "Usage" is caught, "usage" is not.
const std::vector<std::string> kEnglish = {"Usage",        "Options",   "REQUIRED", "is required",
                                           "not expected", "Could not", "INSERT",   "SELECT"};

// Exit code 2 marks command lines the argument parser rejects, 1 those that parse but cannot be
// carried out. MistypedPrefix starts with migrate and so skips the leftover-file check; it forbids
// "criado" instead, along with the password from its URL. Case names become part of the test
// names, so they must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Server, AdminCommands,
    testing::Values(
        TCase{"HelpWithDefaults", {"--help"}, 0, "--port INTEIRO=7070", "", kEnglish},
        TCase{"HelpOfASubcommand", {"lot", "--help"}, 0, "Uso:", "", kEnglish},
        TCase{"MistypedPrefix",
              {"migrate", "--database", "pg:host=x password=segredo"},
              1,
              "",
              "\"pg:…\" não reconhecido",
              {"segredo", "criado"}},
        TCase{"NoDatabase",
              {"set-password", "--operator", "2", "--password", "x"},
              1,
              "",
              "Informe o banco de dados",
              kEnglish},
        TCase{"MissingFile",
              {"set-password", "--database", "sqlite:{dir}/missing.db", "--operator", "2",
               "--password", "x"},
              1,
              "",
              "missing.db não existe",
              kEnglish},
        TCase{"NotADatabase",
              {"list", "operators", "--database", "sqlite:/etc/hostname"},
              1,
              "",
              "Detalhe:",
              {"SELECT"}},
        TCase{"UnknownOperatorOfALot",
              {"lot", "release", "--database", "{db}", "--company", "1", "--month", "2026-06",
               "--operator", "999999999999"},
              1,
              "",
              "Operador 999999999999 não cadastrado.",
              kEnglish},
        TCase{"ReopenOfAMonthWithoutALot",
              {"lot", "reopen", "--database", "{db}", "--company", "01", "--month", "2031-01"},
              1,
              "",
              "não tem lote contábil em 2031-01",
              kEnglish},
        TCase{"GrantSaysWhatItDid",
              {"grant", "2", "1", "--database", "{db}"},
              0,
              "operador 000000000002 tem acesso à empresa 01\n",
              "",
              kEnglish},
        TCase{"ListsTheGrants",
              {"list", "grants", "--database", "{db}"},
              0,
              "000000000003  01       ",
              "",
              kEnglish},
        TCase{"ListsTheOperators",
              {"list", "operators", "--database", "{db}"},
              0,
              "000000000002  ",
              "",
              kEnglish},
        TCase{"ListsTheLots",
              {"list", "lots", "--company", "01", "--database", "{db}"},
              0,
              "empresa  mês",
              "",
              kEnglish},
        TCase{"ParserRefusalOfAValue",
              {"lot", "frobnicate", "--database", "{db}", "--company", "01", "--month", "x"},
              2,
              "",
              "Valor inválido para action.",
              kEnglish},
        TCase{"ParserRefusalOfANumber", {"--port", "abc"}, 2, "", "--port: abc", kEnglish},
        TCase{"ParserRefusalOfAnExtra",
              {"migrate", "sobra", "--database", "{db}"},
              2,
              "",
              "Argumento não esperado: sobra.",
              kEnglish},
        TCase{"MigrateNamesTheFileItCreates",
              {"migrate", "--database", "sqlite:{dir}/novo.db"},
              0,
              "banco de dados SQLite criado: ",
              "",
              kEnglish}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
