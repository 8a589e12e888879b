#pragma once
/// What the benchmarks share beside their floors: databases seeded with the demo data and many
/// operations, and the batch's packets as the batch screen builds them.

#include "bench/support/Floors.h"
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
/// An operation number.
std::string ZeroPadded(int n);

/// Stores `count` operations of company 01 in one transaction, over the first thousand generated
/// assets (Prepare with at least 1000), and refreshes the statistics as a user's database has them.
void InsertOperations(const zeptest::TTestDatabase& db, int count);

} // namespace zepbench
