#pragma once
/// What the benchmarks of long lists share beside their floors and the batch's packets: the bench
/// databases' password and a database holding many operations.

#include "bench/appserver/Batch.h"
#include "bench/support/Floors.h"
#include "tests/support/TestDatabase.h"

#include <string>
#include <utility>
#include <vector>

namespace zepbench {

/// The operators' password in every bench database.
inline constexpr const char* kPassword = "senha-de-bench";

/// The server binary to bench: the one ZEP_BENCH_SERVER names (an A/B of two builds' servers
/// and, through LD_LIBRARY_PATH, of the libraries they load), else `built`.
const char* ServerBinary(const char* built);

/// The products a bench runs on: SQLite, and PostgreSQL when ZEP_TEST_PG names a server (said
/// when it does not), each with its name as the figures print it.
std::vector<std::pair<zep::server::TProduct, const char*>> BenchProducts();

/// An operation number.
std::string ZeroPadded(int n);

/// Stores `count` operations of company 01 in one transaction, over the first thousand generated
/// assets (a database seeded with at least 1000), and refreshes the statistics as a user's
/// database has them.
void InsertOperations(const zeptest::TTestDatabase& db, int count);

} // namespace zepbench
