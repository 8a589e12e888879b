// The bulk run over N pending transfers against a real zep-server process, for each command in
// the life of an operation (process, post, cancel the posting, cancel), printed as the cost per
// operation and its ratio to the cost at the smallest N of the same run; beside it the
// processing's statements run bare on a copy of the data (one transaction per operation), four
// connections against one, and the client's peak memory.
// SQLite always; PostgreSQL when ZEP_TEST_PG names a server (scripts/pg-throwaway starts one).
//
//   zep-bench-bulk [N...]        (1000 10000 100000 by default)

#include "appserver/detail/Log.h"
#include "bench/appserver/Processing.h"
#include "bench/support/BenchData.h"
#include "bulk/BulkRun.h"
#include "platform/data/Format.h"
#include "platform/net/NetConnection.h"
#include "server/ServerContract.h"
#include "tests/support/ServerProcess.h"

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace zepbench;
using namespace zep::server;
using zeptest::TServerProcess;
using zeptest::TTestDatabase;

namespace {

/// A fresh database with `count` pending transfers and a server on it, logged in.
struct TSetup {
    std::unique_ptr<TTestDatabase> Db;
    std::unique_ptr<TServerProcess> Server;
    std::string Token;

    TSetup(TProduct product, int count) {
        // A sixth of the generated assets is in the target group already: generate enough.
        Db = Prepare(product, kPassword, count + count / 4 + 10);
        PendingTransfers(*Db->Connect(), count);
        Server = std::make_unique<TServerProcess>(ServerBinary(ZEP_SERVER_BINARY), *Db,
                                                  std::vector<std::string>{"--workers", "8"});
        Server->SetPassword(kPassword);
        Token = Server->Login();
    }

    /// One command over every operation of the company dated today, timed.
    double Run(zep::TOperationCommand command, int connections, int expected) {
        const int port = Server->Port();
        zep::TBulkRun run(
            command,
            [&] {
                auto c = std::make_unique<plat::TNetConnection>();
                c->SetHost("127.0.0.1");
                c->SetPort(port);
                c->SetServerName(std::string(zep::kServerName));
                c->SetToken(Token);
                return c;
            },
            connections);
        zep::TBulkSelection sel;
        sel.Company = "01";
        sel.Start = plat::TClock::Today();
        sel.End = plat::TClock::Today().AddDays(1);
        sel.Ident = "09";
        run.Select(sel);
        const auto t0 = Clock::now();
        run.Run();
        const double s = Seconds(t0, Clock::now());
        if (run.Counts().Done != expected)
            throw std::runtime_error(std::string("the run did not do every operation: ") +
                                     run.Summary() + " " +
                                     (run.Report().empty() ? "" : run.Report().back().Message));
        return s;
    }

    /// Balanced entries on every pending transfer of the bench, stored straight.
    void AddEntries() {
        auto conn = Db->Connect();
        for (const auto& [order, side, account] :
             {std::tuple{"001", "D", "1.2.3.01.0001"}, std::tuple{"002", "C", "1.2.3.01.0002"}})
            conn->Exec("INSERT INTO CTBLITCAPAOPER (CDEMPRESA, IDSIMULOPERABEM, NRSEQCAPAOPEBEM, "
                       "NRSEQITCAPAOPE, NRSEQCTBLITCAPA, IDTIPOOPERCONT, VRCONTCTBLITC, "
                       "DTINCCTBLITC, CDOPEATUCTBLITC, CDOPEINCCTBLITC, DTATUOPECTBLITC, "
                       "CDHISTPADR, CDCONTCTBL) SELECT CDEMPRESA, 'R', NRSEQCAPAOPEBEM, "
                       "NRSEQITCAPAOPE, ?, ?, 10.5, ?, '000000000001', '000000000001', ?, '0001', "
                       "? FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM >= "
                       "'0002000000'",
                       {TValue(order), TValue(side), TValue(plat::TClock::Now()),
                        TValue(plat::TClock::Now()), TValue(account)});
    }
};

const char* kCommands[] = {"process", "post", "cancel posting", "cancel"};

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 100000};
    zep::server::detail::SetLogEnabled(false);
    const auto products = BenchProducts();
    try {
        for (const auto& [product, name] : products) {
            std::map<int, double> first; // per command, the cost per operation at the first N
            for (const int n : counts) {
                ResetPeak();
                const double before = PeakMiB(0);
                TSetup setup(product, n);
                const double seeded = PeakMiB(0);
                double cost[4];
                cost[0] = setup.Run(zep::TOperationCommand::Process, 1, n);
                setup.AddEntries();
                cost[1] = setup.Run(zep::TOperationCommand::Post, 1, n);
                cost[2] = setup.Run(zep::TOperationCommand::CancelPosting, 1, n);
                cost[3] = setup.Run(zep::TOperationCommand::Cancel, 1, n);
                const double peak = PeakMiB(0);
                for (int c = 0; c < 4; ++c) {
                    const double perOp = cost[c] / n * 1e6;
                    if (!first.contains(c))
                        first[c] = perOp;
                    std::printf("%-10s %7d operations, %-14s %8.1f us an operation, %.2fx the "
                                "cost at %d (target <= 1.2)\n",
                                name, n, kCommands[c], perOp, perOp / first[c], counts.front());
                }
                std::printf("%-10s %7d operations, client peak %.0f MiB (%.0f MiB after the "
                            "seeding in this process, %.0f before)\n",
                            name, n, peak, seeded, before);

                // The processing's statements bare, one transaction each, on a copy of the data.
                auto bareDb = Prepare(product, kPassword, n + n / 4 + 10);
                auto conn = bareDb->Connect();
                const auto numbers = PendingTransfers(*conn, n);
                const auto t0 = Clock::now();
                int key = 0;
                for (const std::string& number : numbers)
                    BareProcessing(*conn, number, ++key);
                const double bare = Seconds(t0, Clock::now());
                std::printf("%-10s %7d operations, bulk processing %.3f s, its statements bare "
                            "%.3f s: ratio %.2f (target <= 1.3)\n",
                            name, n, cost[0], bare, cost[0] / bare);

                // Four connections against one, on a fresh copy.
                TSetup four(product, n);
                const double parallel = four.Run(zep::TOperationCommand::Process, 4, n);
                std::printf("%-10s %7d operations, processing on 4 connections %.3f s: %.2fx "
                            "one connection\n",
                            name, n, parallel, cost[0] / parallel);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-bulk: %s\n", e.what());
        return 1;
    }
    return 0;
}
