#pragma once
/// A processing command over many operations of one company at once: the transfer screen's own
/// checks, messages and calls for each operation (transfer/OperationCommands.h), without the
/// list's reload after each, one write call per operation, and a report of what each one gave.

#include "transfer/OperationCommands.h"

#include "platform/data/Value.h"
#include "platform/net/NetConnection.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zep {

/// What became of one operation.
enum class TBulkOutcome { Done, Refused, NotSelected };

/// One line of the report.
struct TBulkLine {
    std::string Operation, Asset;
    TOperationCommand Command = TOperationCommand::Process;
    TBulkOutcome Outcome = TBulkOutcome::NotSelected;
    std::string Message;
    std::string Time; ///< when the outcome was known, DD/MM/YYYY HH:MM:SS
};

/// The operations a run looks at: those of the company listed for the period, narrowed by the
/// kind, the closing type, the assets or a list of numbers. Empty narrows nothing.
struct TBulkSelection {
    std::string Company;
    plat::TDateTime Start, End;
    std::string Ident;   ///< "09" transfers, "06" revaluations
    std::string Closing; ///< "C" accounting, "F" fiscal
    std::vector<std::string> Assets;
    std::vector<std::string> Numbers;
};

/// Counts of a run so far.
struct TBulkCounts {
    int Selected = 0, Done = 0, Refused = 0, NotSelected = 0, Left = 0;
};

/// Reads operation numbers: one per line, or the CSV of the operation list's export (its
/// "Nr. Operação" column). A byte-order mark is skipped; blank lines are passed over. Throws
/// EOperatorError with the line of a text that is no operation number.
std::vector<std::string> ReadOperationNumbers(std::istream& in);

/// A count with the thousands separator ("1.998").
std::string CountText(long long n);

/// "HH:MM:SS" of a number of seconds.
std::string DurationText(double seconds);

/// One of four texts (catalogue keys), by the command.
const char* ByCommand(TOperationCommand command, const char* process, const char* post,
                      const char* cancelPosting, const char* cancel);

/// The progress of a run going for some seconds: "12 de 1.250 operações, 8 por segundo,
/// faltam 00:02:34".
std::string ProgressText(const TBulkCounts& counts, double seconds);

class TBulkRun {
public:
    /// Makes a connection of the run's session; called once per connection the run uses.
    using TConnect = std::function<std::unique_ptr<plat::TNetConnection>()>;
    /// Told after each operation (from the worker threads, one at a time, under the run's lock:
    /// it may call Stop() but nothing else of the run).
    using TProgress = std::function<void(const TBulkCounts&)>;

    TBulkRun(TOperationCommand command, TConnect connect, int connections = 1);
    ~TBulkRun();
    TBulkRun(const TBulkRun&) = delete;
    TBulkRun& operator=(const TBulkRun&) = delete;

    /// Reads the period's operations and selects those in the situation the command needs (and,
    /// for posting, the accounting transfers); the others are reported as not selected.
    void Select(const TBulkSelection& selection);

    /// Runs the selected operations: per asset in their order on one connection, assets on up to
    /// the run's connections at once. Returns when all are done, stopped or the run failed.
    void Run(const TProgress& progress = {});

    /// Asks the run to stop after the operations in flight; safe from a signal handler.
    void Stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    /// True when a stop left operations undone.
    bool Stopped() const;
    /// Why the run could not go on (the server unreachable, the session ended); empty when it
    /// did not fail.
    const std::string& Failure() const { return fatal_; }

    TOperationCommand Command() const { return command_; }
    /// The lines: the operations not selected, then those run, in the order they ended.
    const std::vector<TBulkLine>& Report() const { return report_; }
    TBulkCounts Counts() const;
    /// "1.998 de 2.000 operações processadas; 2 recusadas", and what else the run met.
    std::string Summary() const;
    /// The report's titles and rows as texts (the report's CSV and the shell's table).
    std::vector<std::string> Titles() const;
    std::vector<std::vector<std::string>> Rows() const;
    /// A table for the terminal.
    void WriteTable(std::ostream& out) const;
    /// The report as a CSV file (plat::TCsvWriter), under a row of the titles.
    void WriteCsv(std::ostream& out) const;

    /// The outcome's word ("processada", "recusada", "não selecionada").
    static std::string OutcomeText(TOperationCommand command, TBulkOutcome outcome);
    /// The command's name in the report ("processar").
    static std::string CommandText(TOperationCommand command);

private:
    struct TAsset {
        std::vector<std::size_t> Operations; ///< indexes into queue_
    };
    void Classify(std::vector<TCommandOperation> operations, const TBulkSelection& filter);
    void Worker(plat::TNetConnection& conn, const TProgress& progress);
    void RunOne(plat::TNetConnection& conn, std::size_t index);

    TOperationCommand command_;
    TConnect connect_;
    int connections_;
    std::vector<TCommandOperation> queue_;
    std::vector<TAsset> assets_;
    std::vector<TBulkLine> report_;
    std::atomic<std::size_t> nextAsset_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string fatal_;
    TBulkCounts counts_;
};

} // namespace zep
