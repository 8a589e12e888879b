#pragma once
/// What the benchmarks share: databases seeded with the demo data and many operations, the
/// batch's packets as the batch screen builds them, and the clock and memory they are read with.

#include "platform/data/Packet.h"
#include "records/OperationRecords.h"
#include "tests/support/TestDatabase.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zepbench {

/// The operators' password in every bench database.
inline constexpr const char* kPassword = "senha-de-bench";

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

/// Peak resident memory of a process in MiB (VmHWM); 0 is this process.
double PeakMiB(pid_t pid);
/// Resets this process's peak to its current size.
void ResetPeak();

/// Migrates a database and seeds the demo data with `assets` more assets in company 01.
void Seed(const zeptest::TTestDatabase& db, int assets);
/// A fresh database, seeded.
std::unique_ptr<zeptest::TTestDatabase> Prepare(zep::server::TProduct product, int assets);

/// The batch's packets as the batch screen builds them.
struct TBatch {
    plat::TDataPacket Headers, Items;
};
void AddOperation(TBatch& b, const std::string& number, const std::string& item,
                  const std::string& asset, double months, double rate);
/// The rows as the server stores them (the columns in `names`), for a straight insert.
std::vector<zep::server::TRow> StoredRows(const plat::TDataPacket& p,
                                          const std::vector<zep::TRecordField>& cols,
                                          std::vector<std::string>& names);
/// An operation number.
std::string ZeroPadded(int n);

/// Stores `count` operations of company 01 in one transaction, over the first thousand generated
/// assets (Prepare with at least 1000), and refreshes the statistics as a user's database has them.
void InsertOperations(const zeptest::TTestDatabase& db, int count);

} // namespace zepbench
