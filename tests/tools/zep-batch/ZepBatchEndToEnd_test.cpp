// zep-batch as a process against a real zep-server process on the SQLite demo data: a transfer
// and a revaluation are stored as the screen stores them, and every refusal of the screen ends
// the command with its text and a non-zero exit code, nothing stored.

#include "platform/data/Format.h"
#include "platform/sql/Connection.h"
#include "tests/catalog/LoadedCatalogs.h"
#include "tests/support/Command.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace {

// Logs in, is named as responsible in the arguments, and must be found again in CDOPEINCCAPA of
// the operations a run stores.
constexpr const char* kOperator = "000000000001";
// Used twice: the demo operators are seeded with it and the password file is written from it. The
// two must agree, or no run of the suite gets past the login.
constexpr const char* kPassword = "senha-de-teste";

using zeptest::BatchMsg;
using zeptest::CommandMsg;

/// "N operações criadas." as the command words it.
std::string Created(int n) {
    // The line break belongs to the expected text because the cases compare the whole of standard
    // output with it, not a part.
    return CommandMsg().MsgFormat("CRIADA_QTDE", {std::to_string(n)}) + "\n";
}

using zeptest::Output;
using zeptest::Slurp;
using zeptest::TOutcome;

// One database and one server process serve the whole suite, so what one case stores is still
// there for the next. The cases therefore compare against counts taken just before a run, and take
// a group from FreeGroup() instead of a fixed one. Each case reads the results through a
// connection of its own, past the server, straight from the SQLite file.
class ZepBatch : public ::testing::Test {
protected:
    // The order matters: the tables and operators must exist before the server starts on the file,
    // and the server must be listening before a case asks for its port. The connection
    // MigrateAndSeed returns is not kept, so it is gone by the end of that statement, before the
    // server process opens the same file.
    static void SetUpTestSuite() {
        database = new zeptest::TTestDatabase(zep::server::TProduct::SQLite);
        zeptest::MigrateAndSeed(*database, 40, 2, kPassword);
        server = new zeptest::TServerProcess(ZEP_SERVER_BINARY, *database);
        // The process id in the name keeps test processes that run at the same time from
        // overwriting each other's password, preview and report files.
        folder =
            std::filesystem::temp_directory_path() / ("zep-batch-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "senha") << kPassword << "\n";
        // The command refuses a password file that other users can read, which a usual umask would
        // leave here. AWrongPasswordIsRefusedByTheServer checks that refusal with mode 0644.
        chmod((folder / "senha").c_str(), 0600);
    }
    static void TearDownTestSuite() {
        // The server goes first: its destructor sends SIGTERM and waits for the process to end, so
        // it no longer uses the SQLite file when the database's destructor removes the folder
        // around it.
        delete server;
        delete database;
        std::filesystem::remove_all(folder);
    }
    void SetUp() override { sql = plat::OpenSQLite(database->Settings().Path); }

    /// Runs zep-batch logged in as the demo operator on company 01, with these arguments added.
    TOutcome Run(std::vector<std::string> args, const std::string& passwordFile = {},
                 const std::string& company = "1", const std::string& command = {},
                 const std::string& companyDatabase = {}) {
        // The command word, if there is one, must come straight after the program, before the
        // options; without it the program runs the batch itself. An empty passwordFile or
        // companyDatabase stands for the fixture's own file. The company goes in as "1" by
        // default, while the queries look for the stored code '01', so these runs also cover the
        // short form.
        std::vector<std::string> all = {ZEP_BATCH_BINARY};
        if (!command.empty())
            all.push_back(command);
        std::vector<std::string> login = {
            "--server",
            "127.0.0.1:" + std::to_string(server->Port()),
            "--database",
            companyDatabase.empty() ? database->Settings().Path : companyDatabase,
            "--operator",
            kOperator,
            "--password-file",
            passwordFile.empty() ? (folder / "senha").string() : passwordFile,
            "--company",
            company};
        all.insert(all.end(), login.begin(), login.end());
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all);
    }

    /// Runs zep-batch COMMAND over operations of company 01, with these arguments added.
    TOutcome RunCommand(const std::string& command, std::vector<std::string> args) {
        // No --database is passed here, unlike in Run. A caller that filters by group or branch
        // has to add it itself, as the run by group and branch does further down.
        std::vector<std::string> all = {
            ZEP_BATCH_BINARY,  command,
            "--server",        "127.0.0.1:" + std::to_string(server->Port()),
            "--operator",      kOperator,
            "--password-file", (folder / "senha").string(),
            "--company",       "01"};
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all);
    }

    /// The command line run as a process, its output kept.
    TOutcome Spawn(std::vector<std::string> all) {
        // The qualification is needed: inside the class the plain name finds the member
        // RunCommand, which takes a command word and adds the login options.
        return zeptest::RunCommand(std::move(all), folder);
    }

    // Returns the first column of the first row as text, or an empty string when there is no row.
    // An aggregate such as MIN or COUNT yields a row even when nothing matches, so for those the
    // result is the text of that one value.
    std::string One(const std::string& query, const plat::TParams& params = {}) {
        const plat::TResultSet r = sql->Query(query, params);
        return r.Rows.empty() ? std::string() : plat::ValueToText(r.Rows[0][0]);
    }
    // The count passes through text and a double on its way to int, which is exact for the small
    // whole numbers the cases ask for.
    int Number(const std::string& query, const plat::TParams& params = {}) {
        return static_cast<int>(plat::TextToFloat(One(query, params)));
    }
    int Operations() { return Number("SELECT COUNT(*) FROM CAPAOPERABEM"); }

    /// A type of this identification with one of its motives.
    std::pair<std::string, std::string> TypeOf(const std::string& identification) {
        // The cases ask for "09" to get a transfer and "06" to get a revaluation. MIN makes the
        // choice the same on every run, and the motive is looked up under the type found, because
        // the motives are stored per type.
        const std::string type = One("SELECT MIN(CDTIPOOPERBEM) FROM TIPOOPERBEM WHERE CDEMPRESA "
                                     "= '01' AND IDTIPOOPERBEM = :I",
                                     {{"I", identification}});
        return {type, One("SELECT MIN(CDMOTIVOOPER) FROM MOTIVOOPER WHERE CDEMPRESA = '01' AND "
                          "CDTIPOOPERBEM = :T",
                          {{"T", type}})};
    }
    /// A depreciating group no transfer goes to yet.
    std::string FreeGroup() {
        // The command refuses an asset that already has a transfer to the same group, so a group
        // counts as free only while no stored item names it as its new group. Each stored transfer
        // uses one up: call this once per case and keep the result, since a second call after the
        // run gives another group or none. A preview stores nothing and leaves the group free.
        return One("SELECT MAX(CDGRUPOBEM) FROM GRUPOBEM G WHERE CDEMPRESA = '01' AND "
                   "IDDEPRECIAGRBEM = 'S' AND NOT EXISTS (SELECT 1 FROM ITCAPAOPERABEM I WHERE "
                   "I.CDEMPRESA = G.CDEMPRESA AND I.CDGRUPOITCNOVO = G.CDGRUPOBEM)");
    }
    std::string Deprec() {
        return One("SELECT MIN(CDTIPODEPREC) FROM TIPODEPREC WHERE CDEMPRESA = '01'");
    }
    /// The arguments of a transfer of every asset to the group.
    std::vector<std::string> Transfer(const std::string& group) {
        // Each option is followed directly by its value, and
        // TheCommandsOverOperationsReportEachAndExitByWhatHappened relies on that: it finds
        // "--date" and replaces the element after it. The text of the notes is searched for in the
        // stored items, so it has to stay in step with the query in the first case.
        const auto [type, motive] = TypeOf("09");
        return {"--groups", "all",        "--branches",    "all",     "--assets",
                "all",      "--date",     "15/06/2026",    "--type",  type,
                "--motive", motive,       "--responsible", kOperator, "--new-group",
                group,      "--new-type", Deprec(),        "--notes", "lote de teste"};
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static, and pointers so that those
    // two decide when the database and the server begin and end, rather than the start and exit of
    // the program.
    static inline zeptest::TTestDatabase* database = nullptr;
    static inline zeptest::TServerProcess* server = nullptr;
    static inline std::filesystem::path folder;
    std::unique_ptr<plat::TDbConnection> sql;
};

// Runs the same transfer twice. The first run must store one operation per asset of the company;
// the second must be refused and leave the count where the first put it.
TEST_F(ZepBatch, ATransferOfEveryAssetIsStoredAndCounted) {
    const std::string group = FreeGroup();
    ASSERT_FALSE(group.empty());
    // Read from the table rather than written as the seeded number, so the expectations follow the
    // demo data.
    const int assets = Number("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'");
    const int before = Operations();

    const TOutcome r = Run(Transfer(group));
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, Created(assets));
    // The message is filled with the same number twice, as for the last asset: with 40 assets it
    // is the line for 40 of 40. Finding it shows that the progress reached the end.
    EXPECT_NE(r.Err.find(BatchMsg().MsgFormat("Cadastr_PROGR",
                                              {std::to_string(assets), std::to_string(assets)})),
              std::string::npos)
        << "progress on standard error: " << r.Err;
    EXPECT_EQ(Operations(), before + assets);
    // No item named this group before the run, so a count by group covers just this run's items
    // and needs no earlier figure to subtract.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ITCAPAOPERABEM WHERE CDGRUPOITCNOVO = :G AND "
                     "DSOBSITCAPAOPER = 'lote de teste'",
                     {{"G", group}}),
              assets);
    // The join checks that each item hangs on an operation of its own company and number, and that
    // this operation has situation '1', the transfer's identification and the operator who logged
    // in. An item without such an operation would make the count fall short of the number of
    // assets.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM CAPAOPERABEM C JOIN ITCAPAOPERABEM I ON "
                     "I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM WHERE "
                     "I.CDGRUPOITCNOVO = :G AND C.IDSITCAPAOPER = '1' AND C.IDIDENTCAPAOPER = "
                     "'09' AND C.CDOPEINCCAPA = :O",
                     {{"G", group}, {"O", kOperator}}),
              assets);

    // The same batch again: the first asset already has that transfer.
    const TOutcome again = Run(Transfer(group));
    EXPECT_EQ(again.Code, 1);
    EXPECT_NE(again.Err.find("Existe uma transferência desse bem para o grupo informado."),
              std::string::npos)
        << again.Err;
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(Operations(), before + assets) << "a stopped run sends nothing";
}

// Revalues two listed assets and reads back what was stored, including the rate, which is not
// among the arguments: the command has to derive it from the remaining life.
TEST_F(ZepBatch, ARevaluationOfListedAssetsStoresTheRateOfTheRemainingLife) {
    const auto [type, motive] = TypeOf("06");
    ASSERT_FALSE(type.empty() || motive.empty());
    const plat::TResultSet chosen = sql->Query(
        "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' ORDER BY CDPATRIBEMATIVO LIMIT 2");
    ASSERT_EQ(chosen.Rows.size(), 2u);
    const std::string a = plat::ValueToText(chosen.Rows[0][0]),
                      b = plat::ValueToText(chosen.Rows[1][0]);
    const int before = Operations();

    const TOutcome r = Run({"--groups",
                            "all",
                            "--branches",
                            "all",
                            "--assets",
                            a + "," + b,
                            "--date",
                            "15/06/2026",
                            "--type",
                            type,
                            "--motive",
                            motive,
                            "--responsible",
                            kOperator,
                            "--closing",
                            "contabil",
                            "--remaining-life",
                            "60",
                            "--remaining-value",
                            "1500"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, Created(2));
    EXPECT_EQ(Operations(), before + 2);
    // The check above has shown that exactly two operations were added, so the two highest numbers
    // are the ones of this run. The columns are read by position below, so their order here must
    // stay as it is.
    const plat::TResultSet items =
        sql->Query("SELECT I.CDBEMATIVO, I.QTMESDEPITCNOVO, I.VRTAXDEPITCNOVO, I.VRFALTADEPNOVO, "
                   "C.IDIDENTCAPAOPER, C.IDTIPOFECHAOPER FROM ITCAPAOPERABEM I JOIN CAPAOPERABEM "
                   "C ON C.CDEMPRESA = I.CDEMPRESA AND C.NRSEQCAPAOPEBEM = I.NRSEQCAPAOPEBEM "
                   "ORDER BY C.NRSEQCAPAOPEBEM DESC LIMIT 2");
    ASSERT_EQ(items.Rows.size(), 2u);
    std::vector<std::string> assets;
    for (const auto& row : items.Rows) {
        assets.push_back(plat::ValueToText(row[0]));
        EXPECT_DOUBLE_EQ(plat::TextToFloat(plat::ValueToText(row[1])), 60);
        // The rate is yearly and follows from the life given: 60 months are 5 years, and 100
        // percent spread over 5 years is 20 percent a year, or 12 / 60 * 100.
        EXPECT_DOUBLE_EQ(plat::TextToFloat(plat::ValueToText(row[2])), 20);
        EXPECT_DOUBLE_EQ(plat::TextToFloat(plat::ValueToText(row[3])), 1500);
        EXPECT_EQ(plat::ValueToText(row[4]), "06");
        // The stored letter for the "contabil" passed as --closing.
        EXPECT_EQ(plat::ValueToText(row[5]), "C");
    }
    // The query returns the newest operation first, which says nothing about the order of the
    // codes. Sorting the stored list and building the expected one from min and max makes the
    // comparison independent of that order.
    std::sort(assets.begin(), assets.end());
    EXPECT_EQ(assets, (std::vector<std::string>{std::min(a, b), std::max(a, b)}));
}

TEST_F(ZepBatch, EveryRefusalEndsTheCommandWithTheScreensText) {
    const auto [transferType, transferMotive] = TypeOf("09");
    const auto [revalType, revalMotive] = TypeOf("06");
    const std::string group = FreeGroup(), deprec = Deprec();
    // Builds a command line from the selection of assets, the fields a transfer and a revaluation
    // share, and the fields of one kind only. Each case can so spoil one part and leave the others
    // usable, and the refusal it gets is the one meant.
    auto args = [&](std::vector<std::string> selection, const std::string& date,
                    const std::string& type, const std::string& motive,
                    std::vector<std::string> kind) {
        std::vector<std::string> a = selection;
        for (const std::string& s :
             {std::string("--date"), date, std::string("--type"), type, std::string("--motive"),
              motive, std::string("--responsible"), std::string(kOperator)})
            a.push_back(s);
        a.insert(a.end(), kind.begin(), kind.end());
        return a;
    };
    const std::vector<std::string> all = {"--groups", "all",      "--branches",
                                          "all",      "--assets", "all"};
    const std::vector<std::string> transfer = {"--new-group", group, "--new-type", deprec};
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::string Text;
    };
    // Each text is looked for inside standard error, so a fragment will do: the last case looks
    // only for the name of the option that does not belong to a transfer. Texts given as message
    // keys are taken from the program's own catalogue.
    const TCase cases[] = {
        {"no group chosen",
         args({"--groups", "", "--branches", "all", "--assets", "all"}, "15/06/2026", transferType,
              transferMotive, transfer),
         "Grupo de bem deve ser informado."},
        {"assets before any branch",
         args({"--groups", "all", "--branches", "", "--assets", "0000000001"}, "15/06/2026",
              transferType, transferMotive, transfer),
         "Filial deve ser informada."},
        {"an asset the list does not offer",
         args({"--groups", "all", "--branches", "all", "--assets", "9999999999"}, "15/06/2026",
              transferType, transferMotive, transfer),
         CommandMsg().MsgFormat("COD_N_LISTA", {BatchMsg().Msg("BEM"), "9999999999"})},
        {"an impossible date", args(all, "31/02/2026", transferType, transferMotive, transfer),
         "Data inválida."},
        {"a transfer without its new depreciation type",
         args(all, "15/06/2026", transferType, transferMotive, {"--new-group", group}),
         "Tipo de depreciação deve ser informado."},
        {"a transfer without its new group",
         args(all, "15/06/2026", transferType, transferMotive, {"--new-type", deprec}),
         "Grupo de bem deve ser informado."},
        {"an operation type the company does not have",
         args(all, "15/06/2026", "999999", revalMotive, {"--remaining-life", "60"}),
         "Tipo de operação não cadastrado."},
        {"a revaluation field for a transfer",
         args(all, "15/06/2026", transferType, transferMotive,
              {"--new-group", group, "--new-type", deprec, "--closing", "fiscal"}),
         "--closing"},
    };
    // Taken once before the loop and compared once after it, so an operation stored by any of the
    // refused runs makes the case fail.
    const int before = Operations();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOutcome r = Run(c.Args);
        // Any code but 0 is accepted here, because the point is the text and that nothing is
        // stored. Other cases pin down the exact codes.
        EXPECT_NE(r.Code, 0);
        EXPECT_NE(r.Err.find(c.Text), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(Operations(), before);
}

/// Money and rates as the screens show them.
std::string Money(double v) {
    // The pattern is written with a comma for thousands and a point for decimals, but the result
    // has them the Brazilian way round: 1500 becomes "1.500,00".
    return plat::FormatFloat("#,##0.00", v);
}

/// Every line of a successful run's standard error is its progress: nothing of the transfer
/// screen's own status ("40 operações").
void ExpectOnlyProgress(const std::string& err) {
    const std::string progress = BatchMsg().Msg("Cadastr_PROGR");
    // Only the words before the first %s are the same on every progress line, whatever its
    // numbers. rfind(prefix, 0) can match at position 0 alone, so a result of 0 means that the
    // line starts with the prefix.
    const std::string prefix = progress.substr(0, progress.find("%s"));
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
}

// Runs each command line twice, first with --preview and then for real, and holds the stored items
// against the JSON rows of the preview. The CSV file is then compared with the same rows, so all
// three agree.
TEST_F(ZepBatch, APreviewShowsOnBothBooksWhatTheRunThenStores) {
    const auto [revalType, revalMotive] = TypeOf("06");
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        bool Transfer;
    };
    const TCase cases[] = {
        {"transfer", Transfer(FreeGroup()), true},
        {"revaluation",
         {"--groups", "all", "--branches", "all", "--assets", "all", "--date", "15/06/2026",
          "--type", revalType, "--motive", revalMotive, "--responsible", kOperator, "--closing",
          "fiscal", "--remaining-life", "72"},
         false},
    };
    // Both cases write to the same two files, so each has to read its files before the next
    // preview replaces them.
    const std::string json = (folder / "previa.json").string(),
                      csv = (folder / "previa.csv").string();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = Operations();
        // The highest operation number before the run. The query further down takes only items
        // above it, because earlier cases may have stored operations for the same assets.
        const std::string lastNumber = One("SELECT MAX(NRSEQCAPAOPEBEM) FROM CAPAOPERABEM");
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--preview", "--json", json, "--csv", csv});
        const TOutcome p = Run(args);
        ASSERT_EQ(p.Code, 0) << p.Err;
        EXPECT_EQ(Operations(), before) << "a preview sends nothing";
        const nlohmann::json preview = nlohmann::json::parse(Slurp(json));
        const auto& rows = preview.at("ITENS");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(p.Out,
                  CommandMsg().MsgFormat("PREVIA_QTDE", {std::to_string(rows.size())}) + "\n");
        ExpectOnlyProgress(p.Err);
        // Totals summed in cents; no new remaining value where none was given.
        std::map<std::string, long long> cents;
        // Doubles added in a different order can differ in their last digits. Rounding each value
        // to whole cents first makes the sums exact: 0.1 and 0.2 become 10 and 20, together 30.
        // The key is the current group, since the totals are kept per group the assets are in
        // before the operation.
        for (const auto& row : rows)
            cents[row.at("CDGRUPOITCANTE").get<std::string>()] +=
                std::llround(row.at("VRFALTADEPANTE").get<double>() * 100);
        for (const auto& t : preview.at("TOTAIS")) {
            // A group that appears in the totals but in no row gets 0 from the map, so its total
            // would have to be zero to pass.
            EXPECT_EQ(std::llround(t.at("VRFALTADEPANTE").get<double>() * 100),
                      cents[t.at("CDGRUPOBEM").get<std::string>()]);
            EXPECT_TRUE(t.at("VRFALTADEPNOVO").is_null()) << t.dump();
        }

        // The arguments without the preview options, so that this run does store. It must come
        // after the preview: a transfer already stored would be refused the second time.
        const TOutcome r = Run(c.Args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        ASSERT_EQ(Operations(), before + static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            const std::string asset = row.at("CDBEMATIVO");
            SCOPED_TRACE(asset);
            const plat::TResultSet stored = sql->Query(
                "SELECT CDGRUPOITCANTE, CDGRUPOITCNOVO, CDTIPDEPITCANTE, CDTIPDEPITCNOVO, "
                "VRTAXDEPITCANTE, VRTAXDEPITCNOVO, QTMESDEPITCANTE, QTMESDEPITCNOVO, "
                "VRFALTADEPANTE, VRFALTADEPNOVO FROM ITCAPAOPERABEM WHERE CDBEMATIVO = :B AND "
                "NRSEQCAPAOPEBEM > :N",
                {{"B", asset}, {"N", lastNumber}});
            // Exactly one item per asset: none would mean that the preview showed too much, and
            // two that an asset was stored twice. It is an ASSERT because the next line reads row
            // 0.
            ASSERT_EQ(stored.Rows.size(), 1u);
            const auto& s = stored.Rows[0];
            const char* texts[] = {"CDGRUPOITCANTE", "CDGRUPOITCNOVO", "CDTIPDEPITCANTE",
                                   "CDTIPDEPITCNOVO"};
            // The names follow the select list: columns 0 to 3 are compared as text here, 4 to 8
            // as numbers below, and 9 is the new remaining value. A column added to the query
            // shifts these positions.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(plat::ValueToText(s[i]), row.at(texts[i]).get<std::string>()) << texts[i];
            const char* numbers[] = {"VRTAXDEPITCANTE", "VRTAXDEPITCNOVO", "QTMESDEPITCANTE",
                                     "QTMESDEPITCNOVO", "VRFALTADEPANTE"};
            // The stored value comes back through text, so the numbers are compared within a tiny
            // tolerance instead of bit by bit.
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(plat::TextToFloat(plat::ValueToText(s[4 + i])),
                            row.at(numbers[i]).get<double>(), 1e-9)
                    << numbers[i];
            // Neither case passes --remaining-value, so what counts is that the preview and the
            // table agree on the value being absent, rather than one of them showing a zero.
            EXPECT_EQ(s[9].IsNull(), row.at("VRFALTADEPNOVO").is_null());
            EXPECT_EQ(row.contains("P_VIDAUTILFI"), c.Transfer) << "fiscal figures for a transfer";
            if (c.Transfer) {
                EXPECT_TRUE(row.at("P_VIDAUTILFI").is_number());
            }
        }

        // The CSV file: the header, one line per asset, ";" and the decimal comma.
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        ASSERT_EQ(lines.size(), rows.size() + 1);
        EXPECT_EQ(lines[0].rfind("\xEF\xBB\xBF", 0), 0u) << "the byte-order mark";
        // The mark is three bytes long. It has to go before the titles are compared, since they
        // are expected from position 0.
        lines[0].erase(0, 3);
        std::string titles;
        for (const char* key : {"COL_PATRIMONIO", "COL_NOME", "COL_GRUPO_ANTE", "COL_GRUPO_NOVO"})
            titles += CommandMsg().Msg(key) + ";";
        EXPECT_EQ(lines[0].rfind(titles, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find(CommandMsg().Msg("COL_TAXA_FI")) != std::string::npos, c.Transfer);
        const std::string first = lines[1];
        EXPECT_EQ(first.rfind(rows[0].at("CDPATRIBEMATIVO").get<std::string>() + ";", 0), 0u)
            << first;
        // The separators on both sides make this a whole field: without them "20,00" would also be
        // found inside "120,00".
        EXPECT_NE(first.find(";" + Money(rows[0].at("VRTAXDEPITCNOVO").get<double>()) + ";"),
                  std::string::npos)
            << first;
        // The current remaining value, then an empty new one.
        EXPECT_NE(first.find(";" + Money(rows[0].at("VRFALTADEPANTE").get<double>()) + ";;"),
                  std::string::npos)
            << first;
        // Each asset belongs to one current group, so the counts per group must add up to the
        // number of rows, with none missing and none counted twice.
        int groupAssets = 0;
        for (const auto& t : preview.at("TOTAIS"))
            groupAssets += t.at("BENS").get<int>();
        EXPECT_EQ(groupAssets, static_cast<int>(rows.size())) << "totals per group";
    }
}

// --projecao: each book's monthly sums per current group and in total. Whatever the rule, a
// book the operation leaves alone is the same before and after, every month's groups add up to
// the total, and the window holds the months asked for.
TEST_F(ZepBatch, APreviewProjectionSumsEachBookByGroupFromWhatTheAssetsHold) {
    // Checks relations between the sums rather than fixed amounts, so it holds for whatever
    // figures the demo assets carry. The rows are first gathered per book and month, then each
    // month is checked by itself.
    const auto [revalType, revalMotive] = TypeOf("06");
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::optional<double> FiscalValue; ///< a fiscal revaluation's new remaining value
    };
    const TCase cases[] = {
        {"transfer", Transfer(FreeGroup()), std::nullopt},
        {"fiscal revaluation",
         {"--groups",
          "all",
          "--branches",
          "all",
          "--assets",
          "all",
          "--date",
          "15/06/2026",
          "--type",
          revalType,
          "--motive",
          revalMotive,
          "--responsible",
          kOperator,
          "--closing",
          "fiscal",
          "--remaining-life",
          "24",
          "--remaining-value",
          "1500"},
         1500.0},
    };
    const std::string json = (folder / "projecao.json").string(),
                      csv = (folder / "projecao.csv").string();
    // Passed to the command and used again as the widest span of months allowed in the answer.
    constexpr int kMonths = 12;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--preview", "--projecao", std::to_string(kMonths), "--json", json,
                                 "--csv", csv});
        const TOutcome p = Run(args);
        ASSERT_EQ(p.Code, 0) << p.Err;
        const nlohmann::json preview = nlohmann::json::parse(Slurp(json));
        const auto& items = preview.at("ITENS");
        const auto& projection = preview.at("PROJECAO");
        EXPECT_EQ(projection.at("MESES"), kMonths);
        const auto& sums = projection.at("SOMAS");
        ASSERT_FALSE(sums.empty());

        auto cents = [](const nlohmann::json& v) { return std::llround(v.get<double>() * 100); };
        // Turns "MM/YYYY" into a running month number, so that neighbouring months differ by 1
        // even across a new year: "12/2026" gives 2026 * 12 + 11 = 24323 and "01/2027" gives 2027
        // * 12 + 0 = 24324.
        auto month = [](const std::string& mmyyyy) {
            return std::stoi(mmyyyy.substr(3)) * 12 + std::stoi(mmyyyy.substr(0, 2)) - 1;
        };
        // Per book and month: the total's row and the groups' rows added up.
        struct TMonthSums {
            // The four places follow the order of `columns` below: charge before, charge after,
            // remaining value before, remaining value after.
            long long Total[4] = {}, Groups[4] = {};
            bool HasTotal = false;
        };
        std::map<std::pair<std::string, int>, TMonthSums> byMonth;
        int first = std::numeric_limits<int>::max(), last = 0;
        const char* columns[] = {"ENCARGOANTES", "ENCARGODEPOIS", "RESTANTEANTES",
                                 "RESTANTEDEPOIS"};
        for (const auto& row : sums) {
            const int m = month(row.at("MES").get<std::string>());
            first = std::min(first, m);
            last = std::max(last, m);
            TMonthSums& t = byMonth[{row.at("LIVRO").get<std::string>(), m}];
            // A row without a group is the total of its book and month; the other rows belong to
            // one group each. Mixing the two would count each amount twice.
            const bool total = row.at("CDGRUPOBEM").is_null();
            t.HasTotal |= total;
            for (int i = 0; i < 4; ++i)
                (total ? t.Total : t.Groups)[i] += cents(row.at(columns[i]));
            // Both sides are rounded to cents before they are compared, so the difference has to
            // match the two charges as they are shown, not some finer figure behind them.
            EXPECT_EQ(cents(row.at("DIFERENCA")),
                      cents(row.at("ENCARGODEPOIS")) - cents(row.at("ENCARGOANTES")));
        }
        // Twelve months in a row run from m to m + 11, a distance of 11, so anything from 12 up
        // means a month too many. A shorter window passes.
        EXPECT_LT(last - first, kMonths) << "the months asked for, no more";
        for (const auto& [key, t] : byMonth) {
            SCOPED_TRACE(key.first + " " + std::to_string(key.second));
            ASSERT_TRUE(t.HasTotal);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t.Groups[i], t.Total[i]) << columns[i];
        }
        // A fiscal revaluation leaves the accounting books as they are, month by month.
        if (c.FiscalValue)
            for (const auto& [key, t] : byMonth)
                if (key.first == "C") {
                    // "C" marks the accounting book here. Places 0 and 1 are the charge before and
                    // after, 2 and 3 the remaining value before and after; with only the fiscal
                    // book revalued, each pair must be equal.
                    EXPECT_EQ(t.Total[0], t.Total[1]) << "accounting charge, " << key.second;
                    EXPECT_EQ(t.Total[2], t.Total[3]) << "accounting remaining, " << key.second;
                }

        // The CSV file: the items, an empty line, then the sums under their own titles.
        std::ifstream in(csv);
        std::vector<std::string> lines;
        // Cuts the carriage return a line may end with. On an empty line find_last_not_of returns
        // npos, and npos + 1 wraps to 0, which gives the empty string wanted.
        for (std::string l; std::getline(in, l);)
            lines.push_back(l.substr(0, l.find_last_not_of('\r') + 1));
        ASSERT_EQ(lines.size(), items.size() + 1 + 1 + 1 + sums.size());
        EXPECT_EQ(lines[items.size() + 1], "");
        EXPECT_EQ(lines[items.size() + 2].rfind("Grupo;Livro;Mês;Encargo antes;", 0), 0u)
            << lines[items.size() + 2];
    }
}

// Limits the run to one group, so that the table has a single total line whose number of assets
// and new remaining value the case can work out by itself.
TEST_F(ZepBatch, APreviewWithoutFilesIsATableWithTheTotalsPerGroup) {
    const auto [type, motive] = TypeOf("06");
    const std::string group = One("SELECT MIN(CDGRUPOBEM) FROM BEMATIVO WHERE CDEMPRESA = '01'");
    const int assets = Number(
        "SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDGRUPOBEM = :G", {{"G", group}});
    const TOutcome r = Run({"--groups",
                            group,
                            "--branches",
                            "all",
                            "--assets",
                            "all",
                            "--date",
                            "15/06/2026",
                            "--type",
                            type,
                            "--motive",
                            motive,
                            "--responsible",
                            kOperator,
                            "--closing",
                            "contabil",
                            "--remaining-life",
                            "60",
                            "--remaining-value",
                            "1500",
                            "--preview"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind(CommandMsg().Msg("COL_PATRIMONIO") + " ", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find(" | " + CommandMsg().Msg("COL_TAXA_NOVO") + " "), std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.find(CommandMsg().Msg("COL_TAXA_FI")), std::string::npos)
        << "no fiscal figures: " << r.Out;
    // The group's line around its current remaining value, which the JSON preview's test checks.
    ExpectOnlyProgress(r.Err);
    // The third value, the current remaining value, is not worked out here. A character that no
    // message contains holds its place, and the line is cut there so that the text on either side
    // can be looked for separately. The fourth is known: each asset gets 1500, so 10 assets would
    // give "15.000,00".
    const std::string total = CommandMsg().MsgFormat(
        "TOTAL_QTDE", {group, std::to_string(assets), "\x01", Money(assets * 1500.0)});
    const std::size_t cut = total.find('\x01');
    EXPECT_NE(r.Out.find(CommandMsg().Msg("TOTAIS") + "\n  " + total.substr(0, cut)),
              std::string::npos)
        << r.Out;
    // The line break makes sure that the line ends after the new remaining value.
    EXPECT_NE(r.Out.find(total.substr(cut + 1) + "\n"), std::string::npos) << r.Out;
    // Every row's money with two decimals, as the screens show it.
    const std::regex money("-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}");
    std::istringstream table(r.Out);
    std::string line;
    std::getline(table, line); // the titles
    int rows = 0;
    // The rows end at the empty line that comes before the totals, so the total lines are not
    // taken for assets.
    while (std::getline(table, line) && !line.empty()) {
        std::vector<std::string> cells;
        // Splits the line at each " | ". Once no bar is left, the length passed is npos, which
        // takes the rest of the line as the last cell, and the loop ends.
        for (std::size_t at = 0;;) {
            const std::size_t bar = line.find(" | ", at);
            std::string cell = line.substr(at, bar == std::string::npos ? bar : bar - at);
            // Cells are padded with blanks to the width of their column, and regex_match wants the
            // whole cell to match. A cell of blanks only becomes empty, since npos + 1 is 0.
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
            if (bar == std::string::npos)
                break;
            at = bar + 3;
        }
        // The highest cell read below is number 11, so a shorter line has to stop the case here.
        ASSERT_GE(cells.size(), 12u) << line;
        for (int c : {6, 7, 10, 11}) // the rates and the remaining values
            EXPECT_TRUE(std::regex_match(cells[c], money)) << cells[c] << " in " << line;
        ++rows;
    }
    EXPECT_EQ(rows, assets);
}

// The commands over many operations: a file of numbers as the list exports it, the refusals
// counted with their exit code, a rerun that finds nothing left, and arguments it cannot use.
TEST_F(ZepBatch, TheCommandsOverOperationsReportEachAndExitByWhatHappened) {
    // Dated today, after every asset's last depreciation.
    const std::string group = FreeGroup();
    // Transfer() carries a fixed date, so the value after "--date" is replaced by today's.
    std::vector<std::string> batch = Transfer(group);
    *(std::find(batch.begin(), batch.end(), "--date") + 1) =
        plat::DateToText(plat::TClock::Today());
    ASSERT_EQ(Run(batch).Code, 0);
    // Picks only operations that are expected to go through: the asset is not written off, is not
    // in the new group already, and its new life is longer than the months it has already been
    // depreciated. What is refused later is then refused for the one reason this case sets up.
    const plat::TResultSet ops = sql->Query(
        "SELECT C.NRSEQCAPAOPEBEM, C.CDBEMATIVO FROM CAPAOPERABEM C JOIN ITCAPAOPERABEM I ON "
        "I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM JOIN BEMATIVO B ON "
        "B.CDEMPRESA = C.CDEMPRESA AND B.CDBEMATIVO = C.CDBEMATIVO WHERE I.CDGRUPOITCNOVO = :G "
        "AND B.DTBAIXATOTABEMA IS NULL AND B.CDGRUPOBEM <> :G AND I.QTMESDEPITCNOVO > "
        "B.QTMESJADEPBEM ORDER BY C.NRSEQCAPAOPEBEM",
        {{"G", group}});
    // The first three rows are used throughout the case.
    ASSERT_GE(ops.Rows.size(), 3u);
    // Three operations by the list's export, with its byte-order mark; one of them is written
    // off first, so the server refuses it.
    const std::string file = (folder / "operacoes.csv").string();
    {
        std::ofstream f(file, std::ios::binary);
        f << "\xEF\xBB\xBFSituação;Nr. Operação;Bem\r\n";
        // The number stands in the second column, between others, as in the exported list, so the
        // command has to find it by its title. The lines end in a carriage return and line feed
        // like those of the export.
        for (std::size_t i = 0; i < 3; ++i)
            f << "Pendente;" << plat::ValueToText(ops.Rows[i][0]) << ";x\r\n";
    }
    const std::string offAsset = plat::ValueToText(ops.Rows[1][1]);
    // Writes the asset off directly in the table, past the server, while its operation is still
    // pending. The second of the three is chosen, so the run also has to go on after a refusal.
    // The change is not undone and stays in the suite's shared database.
    sql->Execute("UPDATE BEMATIVO SET DTBAIXATOTABEMA = DTULTDEPBEM WHERE CDEMPRESA = '01' AND "
                 "CDBEMATIVO = :B",
                 {{"B", offAsset}});

    const TOutcome r = RunCommand("processar", {"--operations", file, "--connections", "2"});
    // Code 3 tells that the command ran but some operations were refused. In this case 0 means
    // that none was refused and 2 that the arguments could not be used.
    EXPECT_EQ(r.Code, 3) << r.Err;
    EXPECT_NE(r.Err.find("2 de 3 operações processadas; 1 recusadas"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(CommandMsg().MsgFormat("RECUSADAS_QTDE", {"1"})), std::string::npos)
        << r.Err;
    EXPECT_NE(r.Out.find("foi baixado"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(plat::ValueToText(ops.Rows[0][0])), std::string::npos) << r.Out;

    // Again: the two done are not selected, the refused one is refused again; the report as CSV.
    const std::string report = (folder / "relatorio.csv").string();
    // The first run processed two of the three, so only the refused one is still open. The counts
    // follow from that: "0 de 1" speaks of the operations selected, and the other two are reported
    // apart.
    const TOutcome again = RunCommand("processar", {"--operations", file, "--report", report});
    EXPECT_EQ(again.Code, 3) << again.Err;
    EXPECT_NE(again.Err.find("0 de 1 operações processadas; 1 recusadas; 2 não selecionadas"),
              std::string::npos)
        << again.Err;
    EXPECT_EQ(again.Out.find(plat::ValueToText(ops.Rows[0][0])), std::string::npos)
        << "the report went to its file: " << again.Out;
    {
        std::ifstream f(report, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);)
            lines.push_back(line);
        // The titles and one line for each of the three operations in the file, those not selected
        // included.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "\xEF\xBB\xBFOperação;Bem;Comando;Resultado;Mensagem;Hora\r");
        int notSelected = 0, refused = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // The comparison yields 0 or 1, which is added to the count. The separators around the
            // words tie them to their own columns.
            notSelected += lines[i].find(";processar;não selecionada;") != std::string::npos;
            refused += lines[i].starts_with(plat::ValueToText(ops.Rows[1][0]) + ";" + offAsset +
                                            ";processar;recusada;") &&
                       lines[i].find("foi baixado") != std::string::npos;
        }
        EXPECT_EQ(notSelected, 2);
        EXPECT_EQ(refused, 1) << "the written-off asset's operation, with the server's text";
    }

    // Posting those without entries: the server's own refusal, for each.
    const TOutcome post = RunCommand("contabilizar", {"--operations", file});
    // The roles are now reversed: the two processed operations are selected and both refused,
    // while the one that was never processed is left out.
    EXPECT_EQ(post.Code, 3) << post.Err;
    EXPECT_NE(post.Err.find("0 de 2 operações contabilizadas; 2 recusadas; 1 não selecionadas"),
              std::string::npos)
        << post.Err;

    // Cancelling takes the two processed operations back, and the run by group and branch below
    // needs that, because it expects to process them again.
    const TOutcome cancel = RunCommand("cancelar", {"--operations", file});
    EXPECT_EQ(cancel.Code, 0) << cancel.Err;
    EXPECT_NE(cancel.Err.find("2 de 2 operações canceladas; 0 recusadas"), std::string::npos)
        << cancel.Err;

    // By the first asset's group and branch, read from the company database: only the file's
    // operations of assets there run, the others are reported as outside the filter.
    const std::string firstAsset = plat::ValueToText(ops.Rows[0][1]);
    const std::string assetGroup =
        One("SELECT CDGRUPOBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = :B",
            {{"B", firstAsset}});
    const std::string assetBranch =
        One("SELECT CDFILIAL FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = :B",
            {{"B", firstAsset}});
    // Works out from the tables what the filter should let through. The first asset supplied the
    // group and branch, so at least one of the three is inside. The written-off asset counts as
    // refused only if it is inside too.
    int inFilter = 0, refusedInFilter = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const bool in = Number("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                               "CDBEMATIVO = :B AND CDGRUPOBEM = :G AND CDFILIAL = :F",
                               {{"B", plat::ValueToText(ops.Rows[i][1])},
                                {"G", assetGroup},
                                {"F", assetBranch}}) == 1;
        inFilter += in;
        refusedInFilter += in && plat::ValueToText(ops.Rows[i][1]) == offAsset;
    }
    const TOutcome byGroup =
        RunCommand("processar", {"--operations", file, "--groups", assetGroup, "--branches",
                                 assetBranch, "--database", database->Settings().Path});
    // With all three inside, one of them written off, this reads "2 de 3 operações processadas; 1
    // recusadas" and the part about those not selected is left off. With only the first inside it
    // reads "1 de 1 operações processadas; 0 recusadas; 2 não selecionadas".
    std::string expected = std::to_string(inFilter - refusedInFilter) + " de " +
                           std::to_string(inFilter) + " operações processadas; " +
                           std::to_string(refusedInFilter) + " recusadas";
    if (inFilter < 3)
        expected += "; " + std::to_string(3 - inFilter) + " não selecionadas";
    EXPECT_NE(byGroup.Err.find(expected), std::string::npos) << expected << "\n" << byGroup.Err;

    // Four kinds of unusable argument: a value out of range, an impossible date, an unknown
    // option, and a filter by group without the --database that the run above passed along with
    // it.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--connections", "9"},
                                                {"--from", "31/02/2026"},
                                                {"--nada"},
                                                {"--groups", "000001"}})
        EXPECT_EQ(RunCommand("processar", bad).Code, 2) << bad[0];
    // Goes through Spawn because help must work without a server, an operator or a company, all of
    // which RunCommand would add.
    const TOutcome help = Spawn({ZEP_BATCH_BINARY, "cancelar-contabilizacao", "--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find(CommandMsg().Msg("OPC_CONNECTIONS")), std::string::npos) << help.Out;
}

TEST_F(ZepBatch, ACompanyTheTransferScreenRefusesEndsTheCommandBeforeTheBatch) {
    const TOutcome r = Run(Transfer(FreeGroup()), {}, "99");
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("zep-batch: Empresa não cadastrada."), std::string::npos) << r.Err;
    const std::string progress = BatchMsg().Msg("Cadastr_PROGR");
    // The first words of the progress line must be missing altogether: the refusal has to come
    // before the first asset, not partway through the batch.
    EXPECT_EQ(r.Err.find(progress.substr(0, progress.find("%s"))), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(ZepBatch, ACompanyDatabaseThatCannotBeOpenedIsToldInPortuguese) {
    const TOutcome r = Run(Transfer(FreeGroup()), {}, "1", {}, "/nonexistent-folder/empresa.db");
    EXPECT_EQ(r.Code, 1);
    // Expects the whole line with its end, built from the program's own message and the general
    // text for a failed connection. A database driver's own wording added to that line would not
    // match.
    const std::string told =
        "zep-batch: " +
        CommandMsg().MsgFormat("BANCO_N_ABRE",
                               {plat::DatabaseFailureText(plat::TSqlErrorKind::Connection)}) +
        "\n";
    EXPECT_NE(r.Err.find(told), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(ZepBatch, AWrongPasswordIsRefusedByTheServer) {
    const std::string wrong = (folder / "errada").string();
    std::ofstream(wrong) << "nao-e-esta\n";
    // The mode is right, so the password is the only thing left to refuse.
    chmod(wrong.c_str(), 0600);
    const TOutcome r = Run(Transfer(FreeGroup()), wrong);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("zep-batch: "), std::string::npos);
    EXPECT_EQ(r.Out, "");

    // Now the file's mode is at fault. The password in it is still wrong and the exit code is the
    // same, so only the text shows which of the two stopped the command.
    chmod(wrong.c_str(), 0644);
    const TOutcome open = Run(Transfer(FreeGroup()), wrong);
    EXPECT_EQ(open.Code, 1);
    EXPECT_NE(open.Err.find("pode ser lido por outros usuários"), std::string::npos) << open.Err;
}

/// A grey page as pdftoppm renders it (binary PGM).
struct TGreyPage {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;

    // Reads the header, then one byte per pixel, row by row from the top. A wrong mark or too few
    // bytes leaves the page with a size of 0, which the caller tests before it looks at the ink.
    explicit TGreyPage(const std::string& pgm) {
        std::istringstream in(pgm);
        std::string magic;
        int max = 0;
        in >> magic >> Width >> Height >> max;
        // Exactly one white-space byte separates the header from the pixels. Skipping all white
        // space instead would swallow the first pixels whenever their values happened to be those
        // of a blank or a line break.
        in.get();
        Pixels.resize(static_cast<std::size_t>(Width) * Height);
        in.read(reinterpret_cast<char*>(Pixels.data()),
                static_cast<std::streamsize>(Pixels.size()));
        if (magic != "P5" || !in)
            Width = Height = 0;
    }
    /// Dark pixels inside a box given in points of an A4 page.
    int Ink(double x0, double y0, double x1, double y1) const {
        // An A4 page is 595 by 842 points, so these are pixels per point. For a page 1190 pixels
        // wide sx is 2, and x = 100 points falls on column 200.
        const double sx = Width / 595.0, sy = Height / 842.0;
        int n = 0;
        for (int y = static_cast<int>(y0 * sy); y < static_cast<int>(y1 * sy) && y < Height; ++y)
            for (int x = static_cast<int>(x0 * sx); x < static_cast<int>(x1 * sx) && x < Width; ++x)
                n += Pixels[static_cast<std::size_t>(y) * Width + x] < 128;
        return n;
    }
};

/// The box (points) of the first word of the page that is `word`, from pdftotext -bbox.
std::optional<std::array<double, 4>> WordBox(const std::string& bbox, const std::string& word) {
    // The bracket in front and the closing tag behind make it match a whole word only: "Registro"
    // is not found in "Registros".
    const std::string tail = ">" + word + "</word>";
    const auto end = bbox.find(tail);
    if (end == std::string::npos)
        return std::nullopt;
    const auto start = bbox.rfind("<word", end);
    std::array<double, 4> box{};
    const char* names[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
    for (int i = 0; i < 4; ++i) {
        const auto p = bbox.find(names[i], start);
        // A match beyond the word's own end belongs to a later word, whose box must not be
        // returned for this one.
        if (p == std::string::npos || p > end)
            return std::nullopt;
        // stod stops at the closing quote, so the rest of the text does no harm.
        box[i] = std::stod(bbox.substr(p + std::strlen(names[i])));
    }
    return box;
}

} // namespace

TEST_F(ZepBatch, TheRegisterOfThePeriodIsAPdfWithEveryFigureAnAuditorNeeds) {
    const std::string pdf = (folder / "registro.pdf").string();
    const TOutcome r = Run({"--pdf", pdf}, {}, "01", "relatorio");
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, CommandMsg().MsgFormat("RELATORIO_GRAVADO", {pdf}) + "\n");

    const std::string info = Output("pdfinfo '" + pdf + "'");
    ASSERT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    const auto pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos);
    // 6 is the length of "Pages:"; stoi skips the blanks that follow.
    const int pages = std::stoi(info.substr(pagesAt + 6));
    const std::string text = Output("pdftotext -layout '" + pdf + "' -");
    ASSERT_FALSE(text.empty());
    const auto& msg = zeptest::TransferMsg();
    EXPECT_NE(text.find(msg.Msg("REL_TITULO")), std::string::npos);
    EXPECT_NE(
        text.find("Empresa: 01 - " + One("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = '01'")),
        std::string::npos);
    EXPECT_NE(text.find(msg.Msg("REL_PERIODO_TODO")), std::string::npos);
    EXPECT_NE(text.find(kOperator), std::string::npos);
    // Every page says which it is of how many.
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Página " + std::to_string(p) + " de " + std::to_string(pages)),
                  std::string::npos)
            << p;

    // Every operation with its asset, and the figures its books had before it: for a processed
    // one, what processing replaced.
    for (const char* n : {"0000000001", "0000000002", "0000000003", "0000000004", "0000000005"}) {
        const std::string number = n;
        SCOPED_TRACE(number);
        const std::string asset =
            One("SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = :N", {{"N", number}});
        EXPECT_NE(text.find("Operação " + number), std::string::npos);
        EXPECT_NE(text.find(One("SELECT CDPATRIBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                                "CDBEMATIVO = :A",
                                {{"A", asset}}) +
                            " - "),
                  std::string::npos);
        // A processed operation has the asset's earlier value in SNAPPROCBEM. Without a row there
        // the operation has not changed the asset, and the value still in BEMATIVO is the one from
        // before.
        std::string before = One("SELECT VRANTERIOR FROM SNAPPROCBEM WHERE NRSEQCAPAOPEBEM = :N "
                                 "AND NMCOLUNABEM = 'VRFALTADEPBEM'",
                                 {{"N", number}});
        if (before.empty())
            before = One("SELECT VRFALTADEPBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                         "CDBEMATIVO = :A",
                         {{"A", asset}});
        EXPECT_NE(text.find(plat::FormatFloat("#,##0.00", plat::TextToFloat(before))),
                  std::string::npos)
            << before;
    }
    // Who processed and posted, and the posted operation's entries with their totals.
    const std::string processor =
        One("SELECT CDOPEPROCCAPA FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = '0000000003'");
    ASSERT_FALSE(processor.empty());
    EXPECT_NE(text.find(msg.Msg("REL_PROCESSADA")), std::string::npos);
    EXPECT_NE(text.find(processor), std::string::npos);
    EXPECT_NE(text.find(msg.Msg("REL_CONTABILIZADA")), std::string::npos);
    EXPECT_NE(text.find(msg.Msg("REL_TOT_DEB")), std::string::npos);
    EXPECT_NE(text.find(msg.Msg("REL_TOTAIS_GRUPO")), std::string::npos);

    // The last page: the counts by situation.
    const std::string last = Output("pdftotext -layout -f " + std::to_string(pages) + " -l " +
                                    std::to_string(pages) + " '" + pdf + "' -");
    EXPECT_NE(last.find(msg.Msg("REL_SITUACOES")), std::string::npos) << last;
    for (const auto& [situation, key] :
         {std::pair{"1", "PENDENTE"}, std::pair{"2", "PROCESSADO"}, std::pair{"4", "LOTEGERADO"}}) {
        const std::string count =
            One("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND IDSITCAPAOPER = :S",
                {{"S", situation}});
        const auto at = last.find(msg.Msg(key));
        ASSERT_NE(at, std::string::npos) << key;
        // Takes the text from the label to the end of its line, drops trailing blanks and keeps
        // what follows the last blank: "Pendente      12" leaves "12". Comparing the whole last
        // word keeps a count of 2 from matching 12.
        std::string line = last.substr(at, last.find('\n', at) - at);
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), count) << line;
    }

    // What a reader sees on the first page: the header at the top, a table row, the page count
    // at the bottom, each drawn in ink where the text layer says it is.
    const std::string bbox = Output("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    // At 72 dots per inch a pixel is one point, so the boxes from pdftotext fit the picture almost
    // unscaled.
    const TGreyPage page(Output("pdftoppm -gray -r 72 -f 1 -l 1 '" + pdf + "'"));
    ASSERT_GT(page.Width, 0);
    for (const char* word : {"Registro", "Contábil", "Página"}) {
        SCOPED_TRACE(word);
        const auto box = WordBox(bbox, word);
        // Must stop the case when a word is missing, because the box is read next and two of the
        // words are looked up again below without a check.
        ASSERT_TRUE(box);
        EXPECT_GT(page.Ink((*box)[0], (*box)[1], (*box)[2], (*box)[3]), 10);
    }
    // The boxes measure from the top of the page, so a small yMin is high up, and 780 of 842
    // points is close to the lower edge.
    EXPECT_LT((*WordBox(bbox, "Registro"))[1], 80) << "the title heads the page";
    EXPECT_GT((*WordBox(bbox, "Página"))[1], 780) << "the page count is at its foot";
}
