/*
 * Runs one command over many operations, on several connections at once. Select fetches the
 * headers of a period and hands them to Classify, which queues the operations to run, grouped by
 * asset, and reports those not selected; it has to come before Run. Run starts workers that take
 * whole assets and pass their operations one by one to RunOne. Results gather in counts_ and
 * report_ under mutex_, from which the summary, the table and the CSV are made. A refusal marks
 * one operation and the run goes on, while a fatal failure sets stop_ and ends it for all workers.
 */
#include "bulk/BulkRun.h"

#include "catalog/Catalogs.h"
#include "library/Consiste.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/CsvWriter.h"
#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "records/CodeDomains.h"
#include "server/TransferContabilServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

namespace zep {

namespace {

using plat::TValue;

const TMessages& Texts() {
    return BulkRunMessages();
}

/// A check of the screen's refused: its catalogue text, recorded for the operation.
class ERefused : public plat::EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// A failure that makes the rest of the run pointless.
class EFatal : public plat::EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// The server's replies to a run's calls: a refusal of this operation, or the end of the run
/// when the server cannot be reached (after the connection's own resend) or the session ended.
plat::TRemoteValue Checked(const TCommandSeams::TCall& call) {
    // Sorts failures by how far they reach: a remote error concerns the operation at hand, unless
    // the session expired or the module was refused, which later calls would meet as well.
    // Exceptions of other types pass through, and RunOne takes them as the end of the run.
    try {
        return call();
    } catch (const plat::ERemoteError& e) {
        if (e.Code() == plat::rpc::kErrSessionExpired || e.Code() == plat::rpc::kErrModuleRefused)
            throw EFatal(e.what());
        throw ERefused(e.what());
    } catch (const plat::ETransportError& e) {
        throw EFatal(e.what());
    }
}

std::string Now() {
    return plat::DateTimeToText(plat::TClock::Now());
}

std::string Trimmed(std::string s) {
    // The carriage return is what getline leaves of a CRLF line end. A text of nothing but blanks
    // is empty after this loop, and substr(0) below is still valid for it.
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

/// The fields of a CSV line: ";" between them, quotes around a field that holds one, a doubled
/// quote inside.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                out.back() += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                out.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

/// Operation numbers are ten-digit texts.
constexpr std::size_t kNumberWidth = 10;

bool Digits(std::string_view s) {
    // Empty text is turned down explicitly, since all_of holds for an empty range.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<std::string> ReadOperationNumbers(std::istream& in) {
    std::vector<std::string> numbers;
    std::string line;
    int lineNo = 0;
    int column = -1; // the "Nr. Operação" column of a CSV; -1: one number per line
    const std::string title = Texts().Msg("COL_NR_OPERACAO");
    while (std::getline(in, line)) {
        ++lineNo;
        // A UTF-8 byte order mark would stick to the first title or number, which would then not
        // be recognized.
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        line = Trimmed(line);
        if (line.empty())
            continue;
        // The first line that is not blank decides the form: with a ";" it is the title row of a
        // CSV, otherwise the numbers stand one per line. A ";" met later in a plain list fails the
        // digits check below.
        if (numbers.empty() && column < 0 && line.find(';') != std::string::npos) {
            const auto titles = CsvFields(line);
            const auto it = std::find_if(titles.begin(), titles.end(),
                                         [&](const std::string& t) { return Trimmed(t) == title; });
            if (it == titles.end())
                throw plat::EOperatorError(Texts().MsgFormat("NUM_SEM_COLUNA", {title}));
            column = static_cast<int>(it - titles.begin());
            continue;
        }
        std::string number = line;
        if (column >= 0) {
            const auto fields = CsvFields(line);
            // A row too short to reach the column gives an empty text, which the check below
            // rejects with its line number.
            number =
                static_cast<std::size_t>(column) < fields.size() ? Trimmed(fields[column]) : "";
        }
        if (!Digits(number) || number.size() > kNumberWidth)
            throw plat::EOperatorError(
                Texts().MsgFormat("NUM_INV", {std::to_string(lineNo), number}));
        // Classify compares numbers as texts, so a number typed short has to be brought to the
        // full width to match.
        numbers.push_back(Consiste::Ajusta(number, static_cast<int>(kNumberWidth)));
    }
    return numbers;
}

std::string CountText(long long n) {
    return plat::FormatFloat("#,##0", static_cast<double>(n));
}

std::string DurationText(double seconds) {
    // Rounds to the nearest second and shows a negative time as zero: 3725.4 gives 3725, printed
    // as 01:02:05.
    const long long s = seconds < 0 ? 0 : static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Picks the text for a command. The arguments are all const char*, so the compiler does not notice
// two in the wrong order: process, post, cancel posting, cancel.
const char* ByCommand(TOperationCommand c, const char* proc, const char* cont, const char* cancCont,
                      const char* canc) {
    switch (c) {
    case TOperationCommand::Process:
        return proc;
    case TOperationCommand::Post:
        return cont;
    case TOperationCommand::CancelPosting:
        return cancCont;
    case TOperationCommand::Cancel:
        return canc;
    }
    return proc;
}

std::string ProgressText(const TBulkCounts& c, double seconds) {
    const int done = c.Done + c.Refused;
    // Refused operations count as done, as they took their time too. With 120 done in 60 seconds
    // and 300 left, the rate is 2 a second and the remaining time 00:02:30. Before anything is
    // done the rate is 0, and the time left is shown as 0 rather than divided by it.
    const double rate = seconds > 0 ? done / seconds : 0;
    return Texts().MsgFormat("PROGRESSO", {CountText(done), CountText(c.Selected),
                                           CountText(static_cast<long long>(rate + 0.5)),
                                           DurationText(rate > 0 ? c.Left / rate : 0)});
}

TBulkRun::TBulkRun(TOperationCommand command, TConnect connect, int connections)
    : command_(command), connect_(std::move(connect)), connections_(std::max(1, connections)) {}

TBulkRun::~TBulkRun() = default;

void TBulkRun::Select(const TBulkSelection& selection) {
    // The listing has a connection of its own, released on return; Run opens others for the
    // workers.
    std::unique_ptr<plat::TNetConnection> conn = connect_();
    TTransferContabilServer server(*conn);
    std::string stData;
    const plat::TRemoteValue reply = Checked([&] {
        return server.GetTransContabil(selection.Company, selection.Start, selection.End, stData);
    });
    plat::TClientDataSet headers;
    if (!reply.IsPacket())
        throw plat::EOperatorError("O servidor de aplicação não devolveu os dados esperados.");
    headers.SetData(reply.Packet());
    std::vector<TCommandOperation> ops;
    ops.reserve(static_cast<std::size_t>(headers.RecordCount()));
    for (headers.First(); !headers.Eof(); headers.Next()) {
        TCommandOperation op;
        op.Company = selection.Company;
        op.Number = headers.FieldByName("NRSEQCAPAOPEBEM").AsString();
        op.Responsible = headers.FieldByName("CDOPERESPOPERA").AsString();
        op.Asset = headers.FieldByName("CDBEMATIVO").AsString();
        op.Closing = headers.FieldByName("IDTIPOFECHAOPER").AsString();
        op.Ident = headers.FieldByName("IDIDENTCAPAOPER").AsString();
        op.Situation = headers.FieldByName("IDSITCAPAOPER").AsString();
        op.Date = headers.FieldByName("DTCAPAOPEBEM").AsDateTime();
        ops.push_back(std::move(op));
    }
    Classify(std::move(ops), selection);
}

void TBulkRun::Classify(std::vector<TCommandOperation> operations, const TBulkSelection& filter) {
    // Selecting again replaces the queue, the report and the counts of the previous selection.
    queue_.clear();
    assets_.clear();
    report_.clear();
    counts_ = {};
    std::vector<std::string> numbers = filter.Numbers, assets = filter.Assets, seen;
    std::sort(numbers.begin(), numbers.end());
    std::sort(assets.begin(), assets.end());
    // An empty list lets everything through. The binary search relies on the two sorts above.
    auto listed = [](const std::vector<std::string>& sorted, const std::string& code) {
        return sorted.empty() || std::binary_search(sorted.begin(), sorted.end(), code);
    };
    for (TCommandOperation& op : operations) {
        if (!listed(numbers, op.Number))
            continue; // not asked for at all
        if ((!filter.Ident.empty() && op.Ident != filter.Ident) ||
            (!filter.Closing.empty() && op.Closing != filter.Closing) || !listed(assets, op.Asset))
            continue;
        // Noted before op may be moved into queue_, for the search for missing numbers below.
        seen.push_back(op.Number);
        // An operation that passes the filters but is not in the situation the command starts from
        // is reported as not selected, not silently dropped.
        const bool selected = op.Situation == SituationFor(command_) &&
                              (command_ != TOperationCommand::Post || IsPosted(op));
        if (selected) {
            queue_.push_back(std::move(op));
            continue;
        }
        report_.push_back({op.Number, op.Asset, command_, TBulkOutcome::NotSelected, {}, Now()});
        ++counts_.NotSelected;
    }
    // Numbers asked for that the period does not list are reported too.
    if (!numbers.empty()) {
        std::sort(seen.begin(), seen.end());
        for (const std::string& n : numbers)
            if (!std::binary_search(seen.begin(), seen.end(), n)) {
                report_.push_back(
                    {n, {}, command_, TBulkOutcome::NotSelected, Texts().Msg("OPER_FORA"), Now()});
                ++counts_.NotSelected;
            }
    }
    // Processing goes by date, then number, within an asset; the cancels go back the other way,
    // the latest first, since a later processing was checked against what an earlier one wrote.
    const bool backwards =
        command_ == TOperationCommand::Cancel || command_ == TOperationCommand::CancelPosting;
    // Sorts positions and leaves queue_ as it is, since assets_ and RunOne refer to an operation
    // by its position there.
    std::vector<std::size_t> order(queue_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = queue_[a];
        const auto& y = queue_[b];
        // The number decides between equal dates. Numbers 5, 7 and 6 on days 1, 2 and 2 run as 5,
        // 6, 7 forwards and as 7, 6, 5 backwards.
        const auto kx = std::tie(x.Date, x.Number), ky = std::tie(y.Date, y.Number);
        return backwards ? ky < kx : kx < ky;
    });
    // Splits the sorted positions into one group per asset, keeping their order inside each. Asset
    // A on days 1 and 3 and asset B on day 2 arrive as A1, B2, A3 and give the groups A1, A3 and
    // B2. The map holds each asset's position in assets_.
    std::map<std::string, std::size_t> byAsset;
    for (std::size_t i : order) {
        const auto [it, added] = byAsset.try_emplace(queue_[i].Asset, assets_.size());
        if (added)
            assets_.emplace_back();
        assets_[it->second].Operations.push_back(i);
    }
    counts_.Selected = static_cast<int>(queue_.size());
    counts_.Left = counts_.Selected;
}

void TBulkRun::Run(const TProgress& progress) {
    nextAsset_ = 0;
    // More connections than assets would stand idle: 8 connections for 3 assets become 3. With no
    // assets one is still opened, and its worker returns at once.
    const int n = std::min<int>(connections_, std::max<std::size_t>(1, assets_.size()));
    std::vector<std::unique_ptr<plat::TNetConnection>> conns;
    // All connections are opened before the first worker starts, so a failure here ends the run
    // with no operation begun, and fatal_ can be set without the lock.
    try {
        for (int i = 0; i < n; ++i)
            conns.push_back(connect_());
    } catch (const std::exception& e) {
        fatal_ = e.what();
        stop_ = true;
        return;
    }
    if (n == 1) {
        Worker(*conns[0], progress);
        return;
    }
    std::vector<std::thread> threads;
    // Each thread keeps a reference into conns, which no longer grows and outlives the joins
    // below.
    for (auto& c : conns)
        threads.emplace_back([this, &c, &progress] { Worker(*c, progress); });
    for (auto& t : threads)
        t.join();
}

void TBulkRun::Worker(plat::TNetConnection& conn, const TProgress& progress) {
    for (;;) {
        // The atomic counter gives each asset to a single worker, so operations of one asset never
        // run side by side and keep the order Classify gave them.
        const std::size_t a = nextAsset_.fetch_add(1);
        if (a >= assets_.size())
            return;
        for (std::size_t index : assets_[a].Operations) {
            // A stop takes effect between operations; the one under way is finished first.
            if (stop_.load(std::memory_order_relaxed))
                return;
            RunOne(conn, index);
            if (progress) {
                // The callback runs on the worker's thread with mutex_ held: calls come one at a
                // time with consistent counts, but a slow callback holds up the other workers.
                std::lock_guard lock(mutex_);
                progress(counts_);
            }
        }
    }
}

void TBulkRun::RunOne(plat::TNetConnection& conn, std::size_t index) {
    // Workers read queue_ and assets_ without the lock because nothing changes them during a run.
    const TCommandOperation& op = queue_[index];
    TTransferContabilServer server(conn);
    // Fresh datasets for each operation, so nothing carries over from the one before. The seams
    // point to them, so they must live until the command returns.
    plat::TClientDataSet flags, lot;
    TCommandSeams seams;
    // The seams report trouble by throwing, and the catches below turn the type of the exception
    // into the outcome.
    seams.Refuse = [](const char* key) { throw ERefused(TransferContabilMessages().Msg(key)); };
    seams.Read = [](plat::TClientDataSet& target, const TCommandSeams::TCall& call) {
        const plat::TRemoteValue reply = Checked(call);
        if (!reply.IsPacket())
            throw ERefused("O servidor de aplicação não devolveu os dados esperados.");
        target.SetData(reply.Packet());
    };
    seams.Write = [](const TCommandSeams::TCall& call) { Checked(call); };
    seams.Flags = &flags;
    seams.Lot = &lot;
    std::string kind = OperationKindOf(op.Ident);
    TBulkLine line{op.Number, op.Asset, command_, TBulkOutcome::Done, {}, {}};
    try {
        RunOperationCommand(command_, server, op, kind, seams);
    } catch (const EFatal& e) {
        std::lock_guard lock(mutex_);
        // The first failure is kept, since other workers may fail after it for the same reason.
        // The operation gets no report line and stays counted in Left.
        if (fatal_.empty())
            fatal_ = e.what();
        stop_ = true;
        return; // the operation's outcome is not known: a rerun finds it in its situation
    } catch (const ERefused& e) {
        line.Outcome = TBulkOutcome::Refused;
        line.Message = e.what();
    } catch (const std::exception& e) {
        // Anything else is no refusal of this operation: going on would meet it again.
        std::lock_guard lock(mutex_);
        if (fatal_.empty())
            fatal_ = e.what();
        stop_ = true;
        return;
    }
    line.Time = Now();
    // Taken after the server calls, so workers wait for each other just for the bookkeeping.
    // Counts and report line change under one lock, and a reader sees both or neither.
    std::lock_guard lock(mutex_);
    (line.Outcome == TBulkOutcome::Done ? counts_.Done : counts_.Refused) += 1;
    --counts_.Left;
    report_.push_back(std::move(line));
}

// True when the run was stopped on request with work remaining. A failure also sets stop_ but
// leaves its text in fatal_, and a stop that arrives after the last operation leaves nothing
// undone.
bool TBulkRun::Stopped() const {
    std::lock_guard lock(mutex_);
    return stop_.load(std::memory_order_relaxed) && fatal_.empty() && counts_.Left > 0;
}

TBulkCounts TBulkRun::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::string TBulkRun::OutcomeText(TOperationCommand command, TBulkOutcome outcome) {
    switch (outcome) {
    case TBulkOutcome::Done:
        return Texts().Msg(
            ByCommand(command, "FEITA_PROC", "FEITA_CONT", "FEITA_CANC_CONT", "FEITA_CANC"));
    case TBulkOutcome::Refused:
        return Texts().Msg("RECUSADA");
    case TBulkOutcome::NotSelected:
        return Texts().Msg("NAO_SELEC");
    }
    return {};
}

std::string TBulkRun::CommandText(TOperationCommand command) {
    return Texts().Msg(ByCommand(command, "CMD_PROC", "CMD_CONT", "CMD_CANC_CONT", "CMD_CANC"));
}

std::string TBulkRun::Summary() const {
    // Works on a copy, so the figures in the text agree with each other. A failure takes
    // precedence over a stop, and the part on operations not selected appears when there are some.
    const TBulkCounts c = Counts();
    std::string s = Texts().MsgFormat(
        ByCommand(command_, "RESUMO_PROC", "RESUMO_CONT", "RESUMO_CANC_CONT", "RESUMO_CANC"),
        {CountText(c.Done), CountText(c.Selected), CountText(c.Refused)});
    if (c.NotSelected > 0)
        s += Texts().MsgFormat("RESUMO_NAO_SELEC", {CountText(c.NotSelected)});
    if (!fatal_.empty())
        s += Texts().MsgFormat("RESUMO_FALHA", {fatal_});
    else if (Stopped())
        s += Texts().MsgFormat("RESUMO_PARADA", {CountText(c.Left)});
    return s;
}

std::vector<std::string> TBulkRun::Titles() const {
    // The order of these keys has to match the order of the cells in Rows.
    std::vector<std::string> t;
    for (const char* key :
         {"COL_OPERACAO", "COL_BEM", "COL_COMANDO", "COL_RESULTADO", "COL_MENSAGEM", "COL_HORA"})
        t.push_back(Texts().Msg(key));
    return t;
}

std::vector<std::vector<std::string>> TBulkRun::Rows() const {
    // Copies the report as texts under the lock, so the writers can take their time over the
    // output. Operations not selected come first, then the others in the order they finished,
    // which with several connections need not be the queue's.
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::string>> rows;
    rows.reserve(report_.size());
    for (const TBulkLine& l : report_)
        rows.push_back({l.Operation, l.Asset, CommandText(l.Command),
                        OutcomeText(l.Command, l.Outcome), l.Message, l.Time});
    return rows;
}

void TBulkRun::WriteCsv(std::ostream& out) const {
    plat::TCsvWriter csv(out);
    csv.Row(Titles());
    for (const auto& row : Rows())
        csv.Row(row);
}

void TBulkRun::WriteTable(std::ostream& out) const {
    const std::vector<std::string> titles = Titles();
    const auto rows = Rows();
    // "Operação" is 10 bytes but 8 characters wide; in a column 10 wide it is followed by 10 - 8 +
    // 2 = 4 spaces.
    auto width = [](const std::string& s) {
        // Characters, not bytes: continuation bytes of UTF-8 do not take a column.
        return static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    // Sized by the titles, so no row may have more cells than there are titles.
    std::vector<std::size_t> w(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i)
        w[i] = width(titles[i]);
    for (const auto& r : rows)
        for (std::size_t i = 0; i < r.size(); ++i)
            w[i] = std::max(w[i], width(r[i]));
    auto line = [&](const std::vector<std::string>& r) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            out << r[i];
            // The last cell gets no padding, which keeps trailing blanks off the lines.
            if (i + 1 < r.size())
                out << std::string(w[i] - width(r[i]) + 2, ' ');
        }
        out << "\n";
    };
    line(titles);
    for (const auto& r : rows)
        line(r);
}

} // namespace zep
