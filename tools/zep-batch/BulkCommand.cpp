/*
 * Runs one command over a selection of stored operations, from the argument list to an exit code.
 * ParseBulkOptions yields either options or an early exit; RunBulk then logs in, turns the options
 * into a selection, hands it to the bulk run and reports the counts, a failure or the refusals.
 * The session is created before the run and outlives it, because the run asks it for connections
 * that carry its token. Signals reach the run through one global pointer, so one run at a time can
 * be interrupted.
 */
#include "tools/zep-batch/BulkCommand.h"
#include "tools/zep-batch/Texts.h"
#include "tools/zep-batch/detail/Cli.h"

#include "bulk/BulkRun.h"
#include "catalog/Catalogs.h"
#include "platform/data/Format.h"
#include "platform/net/NetConnection.h"
#include "platform/sql/Connection.h"
#include "records/CodeDomains.h"
#include "server/ServerContract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <ostream>

namespace zepbatch {

namespace {

// Names match exactly, case included. IsBulkCommand admits only these keys, and RunBulk relies on
// that when it looks the command up with at(), which throws on a miss.
const std::map<std::string, zep::TOperationCommand>& Commands() {
    static const std::map<std::string, zep::TOperationCommand> commands = {
        {"processar", zep::TOperationCommand::Process},
        {"contabilizar", zep::TOperationCommand::Post},
        {"cancelar-contabilizacao", zep::TOperationCommand::CancelPosting},
        {"cancelar", zep::TOperationCommand::Cancel},
    };
    return commands;
}

/// The run Ctrl-C stops; the handler only asks it to stop.
std::atomic<zep::TBulkRun*> gRun{nullptr};

// With no run registered the pointer is null and the signal does nothing. Stop executes in signal
// context, so it has to keep to what a handler may do.
extern "C" void StopOnSignal(int) {
    if (zep::TBulkRun* run = gRun.load())
        run->Stop();
}

/// Ctrl-C stops the run while it lives; the previous handling comes back after.
class TStopOnCtrlC {
public:
    // The pointer is set before the handlers go in, so a signal that arrives at once already finds
    // the run. Both replaced handlers are kept for the destructor.
    explicit TStopOnCtrlC(zep::TBulkRun& run) {
        gRun = &run;
        previous_ = std::signal(SIGINT, StopOnSignal);
        previousTerm_ = std::signal(SIGTERM, StopOnSignal);
    }
    ~TStopOnCtrlC() {
        // Undone in reverse: handlers first, pointer last. The guard must end before the run does,
        // or a signal would reach a destroyed object.
        std::signal(SIGINT, previous_);
        std::signal(SIGTERM, previousTerm_);
        gRun = nullptr;
    }
    TStopOnCtrlC(const TStopOnCtrlC&) = delete;
    TStopOnCtrlC& operator=(const TStopOnCtrlC&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
};

/// The session the run's connections share; ended when the command ends.
class TSession {
public:
    // Host and port must be set before the login, which reads them. If the password file or the
    // login throws, the object was never built, so the destructor does not run and no logout is
    // sent.
    explicit TSession(const TBulkOptions& o) {
        settings_.Host = o.Host;
        settings_.Port = o.Port;
        token_ = plat::LoginToServer(settings_, o.Operator, plat::ReadPasswordFile(o.PasswordFile))
                     .Token;
    }
    ~TSession() { plat::LogoutFromServer(settings_, token_); }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Makes a new connection on each call and gives it to the caller; sharing the token is what
    // spares a login per connection.
    std::unique_ptr<plat::TNetConnection> Connect() const {
        auto c = std::make_unique<plat::TNetConnection>();
        c->SetHost(settings_.Host);
        c->SetPort(settings_.Port);
        c->SetServerName(std::string(zep::kServerName));
        c->SetToken(token_);
        return c;
    }

private:
    plat::TTransportSettings settings_;
    std::string token_;
};

/// The progress on standard error, at most once a second: the count, the rate and the time left.
class TProgressLine {
public:
    // last_ begins at the start time, so nothing is printed in the first second. start_ has to
    // stay declared before last_, which is initialised from it.
    explicit TProgressLine(std::ostream& err) : err_(err), start_(Clock::now()), last_(start_) {}

    // The second is measured from the last line printed, not from the last call: calls at 0.4,
    // 1.2, 1.9 and 2.3 seconds print at 1.2 and 2.3. `last` skips the wait, so the final counts
    // appear however soon they come.
    void operator()(const zep::TBulkCounts& c, bool last = false) {
        const auto now = Clock::now();
        if (!last && now - last_ < std::chrono::seconds(1))
            return;
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        err_ << zep::ProgressText(c, seconds) << "\n" << std::flush;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    Clock::time_point start_, last_;
};

plat::TDateTime DateOption(const std::string& text, plat::TDateTime otherwise) {
    if (text.empty())
        return otherwise;
    plat::TDateTime d;
    if (!plat::TryTextToDateTime(text, d))
        throw std::invalid_argument(text);
    return d;
}

// Strips spaces only, not tabs. For a text of nothing but spaces the search finds no position, and
// min() brings that back to the size; substr would throw without it.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

/// The assets of the company in the groups and the branches named (none named: any), read from
/// the company database as the batch screen reads its lists, and among the assets named when
/// there are some.
std::vector<std::string> AssetsOf(const TBulkOptions& o) {
    std::unique_ptr<plat::TDbConnection> db;
    try {
        db = plat::OpenDesktopDatabase(o.Database);
    } catch (const std::exception& e) {
        throw plat::EOperatorError(Texts().MsgFormat("BANCO_N_ABRE", {e.what()}));
    }
    // An empty list accepts every value. A value that is not text counts as an empty code, so it
    // fails as soon as the list names real codes. Trimming lets a padded column match the code as
    // typed.
    auto named = [](const std::vector<std::string>& codes, const plat::TValue& v) {
        const std::string code = v.IsText() ? Trim(v.Text()) : std::string();
        return codes.empty() || std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    std::vector<std::string> assets;
    db->QueryEach("SELECT CDBEMATIVO, CDGRUPOBEM, CDFILIAL FROM BEMATIVO WHERE CDEMPRESA = ? "
                  "ORDER BY CDBEMATIVO",
                  {plat::TValue(o.Company)}, [&](const std::vector<plat::TValue>& r) {
                      if (named(o.Groups, r[1]) && named(o.Branches, r[2]) && named(o.Assets, r[0]))
                          assets.push_back(r[0].Text());
                  });
    // An empty list must not be returned: RunBulk passes the same empty list when no asset, group
    // or branch was named, so the selection could not tell "none matched" from "no restriction".
    if (assets.empty())
        throw plat::EOperatorError(Texts().Msg("BENS_NENHUM"));
    return assets;
}

} // namespace

bool IsBulkCommand(int argc, const char* const* argv) {
    return argc > 1 && Commands().contains(argv[1]);
}

// Needs argv[1], so IsBulkCommand has to have said yes first.
TBulkParsed ParseBulkOptions(int argc, const char* const* argv) {
    TBulkParsed parsed;
    TBulkOptions& o = parsed.Options;
    o.Command = argv[1];
    CLI::App app(Texts().Msg("AJUDA_LOTE"), std::string("zep-batch ") + argv[1]);
    detail::PortugueseHelp(app);
    std::string server, assets, groups, branches;
    app.add_option("--server", server, Texts().Msg("OPC_SERVER"))->required();
    app.add_option("--operator", o.Operator, Texts().Msg("OPC_OPERATOR"))->required();
    app.add_option("--password-file", o.PasswordFile, Texts().Msg("OPC_PASSWORD_FILE"))->required();
    app.add_option("--company", o.Company, Texts().Msg("OPC_COMPANY"))->required();
    app.add_option("--from", o.From, Texts().Msg("OPC_FROM"));
    app.add_option("--to", o.To, Texts().Msg("OPC_TO"));
    app.add_option("--kind", o.Kind, Texts().Msg("OPC_KIND"))
        ->check(CLI::IsMember({"transferencia", "reavaliacao"}))
        ->type_name("transferencia|reavaliacao");
    app.add_option("--closing", o.Closing, Texts().Msg("OPC_CLOSING_SEL"))
        ->check(CLI::IsMember({"contabil", "fiscal"}))
        ->type_name("contabil|fiscal");
    app.add_option("--assets", assets, Texts().Msg("OPC_ASSETS_SEL"));
    app.add_option("--groups", groups, Texts().Msg("OPC_GROUPS_SEL"));
    app.add_option("--branches", branches, Texts().Msg("OPC_BRANCHES_SEL"));
    app.add_option("--database", o.Database, Texts().Msg("OPC_DATABASE_SEL"));
    app.add_option("--operations", o.OperationsFile, Texts().Msg("OPC_OPERATIONS"));
    app.add_option("--connections", o.Connections, Texts().Msg("OPC_CONNECTIONS"))
        ->check(CLI::Range(1, 4));
    app.add_option("--report", o.ReportFile, Texts().Msg("OPC_REPORT"));
    // The command's name is argv[1]: the options follow it.
    std::vector<const char*> rest{argv[0]};
    // argv[0] stays in front because the parser skips the program name: "zep-batch processar
    // --company 1" is parsed as "zep-batch --company 1".
    for (int i = 2; i < argc; ++i)
        rest.push_back(argv[i]);
    if (!detail::Parse(app, static_cast<int>(rest.size()), rest.data(), parsed) ||
        !detail::SplitServer(server, o.Host, o.Port, parsed))
        return parsed;
    // Dates are checked here so that a bad one ends with the arguments' exit code before any
    // login; in DateOption it would surface as a failed run. An empty text is no bound and passes.
    for (const char* d : {o.From.c_str(), o.To.c_str()}) {
        plat::TDateTime ignored;
        if (*d && !plat::TryTextToDateTime(d, ignored)) {
            parsed.Exit = true;
            parsed.ExitCode = kExitArguments;
            parsed.Message = Texts().MsgFormat("DATA_INV", {d}) + "\n";
            return parsed;
        }
    }
    o.Assets = detail::SplitCodes(assets);
    o.Groups = detail::SplitCodes(groups);
    o.Branches = detail::SplitCodes(branches);
    if ((!o.Groups.empty() || !o.Branches.empty()) && o.Database.empty()) {
        parsed.Exit = true;
        parsed.ExitCode = kExitArguments;
        parsed.Message =
            Texts().MsgFormat("ARG_INV", {Texts().MsgFormat("ARG_FALTA", {"--database"})}) + "\n" +
            Texts().Msg("ARG_AJUDA") + "\n";
    }
    return parsed;
}

int RunBulk(const TBulkOptions& o, std::ostream& out, std::ostream& err) {
    try {
        const TSession session(o);
        zep::TBulkSelection selection;
        selection.Company = o.Company;
        // A missing bound becomes a date at the far end, so the selection carries both bounds in
        // every case.
        selection.Start = DateOption(o.From, plat::TDateTime::Encode(1900, 1, 1));
        selection.End = DateOption(o.To, plat::TDateTime::Encode(9999, 12, 31));
        if (o.Kind == "transferencia")
            selection.Ident = std::string(zep::kIdentTransferencia);
        else if (o.Kind == "reavaliacao")
            selection.Ident = std::string(zep::kIdentReavaliacao);
        if (o.Closing == "contabil")
            selection.Closing = std::string(zep::kFechaContabil);
        else if (o.Closing == "fiscal")
            selection.Closing = std::string(zep::kFechaFiscal);
        // The company database is opened only when groups or branches were named; otherwise the
        // assets go on as typed.
        selection.Assets = o.Groups.empty() && o.Branches.empty() ? o.Assets : AssetsOf(o);
        if (!o.OperationsFile.empty()) {
            std::ifstream in(o.OperationsFile, std::ios::binary);
            if (!in)
                throw plat::EOperatorError(Texts().MsgFormat("ARQ_N_LE", {o.OperationsFile}));
            selection.Numbers = zep::ReadOperationNumbers(in);
        }
        // The run calls this lambda for its connections, and it holds the session by reference.
        zep::TBulkRun run(
            Commands().at(o.Command), [&] { return session.Connect(); }, o.Connections);
        run.Select(selection);
        TProgressLine progress(err);
        {
            // The inner block restores the signal handling before the report is written, so Ctrl-C
            // during the output acts as it did before the run.
            const TStopOnCtrlC ctrlC(run);
            run.Run([&](const zep::TBulkCounts& c) { progress(c); });
        }
        progress(run.Counts(), true);
        if (o.ReportFile.empty()) {
            run.WriteTable(out);
        } else {
            std::ofstream report(o.ReportFile, std::ios::binary | std::ios::trunc);
            if (report)
                run.WriteCsv(report);
            // One check covers every way to fail: a file that did not open, a failed write and a
            // failed flush all leave the stream in error here.
            if (!report.flush())
                throw plat::EOperatorError(Texts().MsgFormat("ARQ_N_GRAVA", {o.ReportFile}));
        }
        err << run.Summary() << "\n";
        // The order decides the exit code when several apply: failure, then stop, then refusals. A
        // run stopped after three refusals returns 4, not 3.
        if (!run.Failure().empty()) {
            err << "zep-batch: " << run.Failure() << "\n";
            return kExitFailed;
        }
        if (run.Stopped()) {
            err << Texts().Msg("PARADA") << "\n";
            return kExitStopped;
        }
        if (const int refused = run.Counts().Refused; refused > 0) {
            err << Texts().MsgFormat("RECUSADAS_QTDE", {zep::CountText(refused)}) << "\n";
            return kExitRefused;
        }
        return kExitDone;
    } catch (const std::exception& e) {
        err << "zep-batch: " << e.what() << "\n";
        return kExitFailed;
    }
}

} // namespace zepbatch
