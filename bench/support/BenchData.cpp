/*
 * Prepares what the long-list benchmarks run against: the server binary, the products and a
 * database full of operations. InsertOperations builds a batch of packets in memory, turns it into
 * rows through StoredRows and writes headers and items straight to the tables, without going
 * through the application server.
 */
#include "bench/support/BenchData.h"

#include "appserver/Codes.h"

#include <cstdio>
#include <cstdlib>

namespace zepbench {

using namespace zeptest;
using namespace zep::server;

const char* ServerBinary(const char* built) {
    const char* other = std::getenv("ZEP_BENCH_SERVER");
    // A variable set to an empty text counts as unset.
    return other && *other ? other : built;
}

std::vector<std::pair<TProduct, const char*>> BenchProducts() {
    std::vector<std::pair<TProduct, const char*>> products{{TProduct::SQLite, "SQLite"}};
    if (!TTestDatabase::PgServer().empty())
        products.emplace_back(TProduct::PostgreSQL, "PostgreSQL");
    else
        std::printf("(ZEP_TEST_PG not set: PostgreSQL skipped)\n");
    return products;
}

std::string ZeroPadded(int n) {
    return ZeroPad(n, kWidthNumero);
}

void InsertOperations(const TTestDatabase& db, int count) {
    auto conn = db.Connect();
    TBatch batch;
    for (int i = 0; i < count; ++i) {
        const std::string n = ZeroPadded(1000000 + i);
        // Assets cycle through 11 to 1010: i = 999 gives 1010 and i = 1000 starts again at 11.
        AddOperation(batch, n, n, ZeroPadded(11 + i % 1000), 60, 20);
    }
    std::vector<std::string> hNames, iNames;
    auto hRows = StoredRows(batch.Headers, zep::HeaderLayout(), hNames);
    const auto iRows = StoredRows(batch.Items, zep::ItemLayout(), iNames);
    for (std::size_t r = 0; r < hRows.size(); ++r)
        hRows[r][0] = iRows[r][2]; // the header's asset is its item's
    auto tx = conn->WriteTransaction();
    conn->InsertRows("CAPAOPERABEM", hNames, hRows);
    conn->InsertRows("ITCAPAOPERABEM", iNames, iRows);
    tx.Commit();
    conn->Analyze({"CAPAOPERABEM", "ITCAPAOPERABEM"});
}

} // namespace zepbench
