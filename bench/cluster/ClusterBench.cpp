// Calls per second and round trips of a small read and a durable write with 1, 2 and 4 zep-server
// processes behind HAProxy on one PostgreSQL (with its synchronous standby), beside one process
// reached without HAProxy, in the same run. Each number draw commits (a block of one number), so
// the write is a real commit that the standby confirms.
//
//   zep-bench-cluster [SECONDS-PER-POINT]

#include "tests/support/Cluster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using zeptest::TCluster;
using TClock = std::chrono::steady_clock;

const plat::TCallRequest kRead{"GetTipoOperac",
                               {plat::TRemoteValue::FromText("1"),
                                plat::TRemoteValue::FromText("01"),
                                plat::TRemoteValue::FromText("")},
                               {}};
const plat::TCallRequest kWrite{
    "PrxCapaOperaBem", {plat::TRemoteValue::FromText("01"), plat::TRemoteValue::FromText("R")}, {}};
constexpr int kClientCounts[] = {1, 2, 4, 8, 16, 32};

struct TClient {
    std::unique_ptr<plat::TTcpTransport> T;
    std::string Token;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

/// Runs `clients` of them calling `request` in a loop for `seconds`; prints one row.
void Point(const char* layout, std::vector<TClient>& pool, int clients,
           const plat::TCallRequest& request, const char* kind, double seconds) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    const auto end = TClock::now() + std::chrono::duration<double>(seconds);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            auto& client = pool[static_cast<std::size_t>(c)];
            auto& mine = times[static_cast<std::size_t>(c)];
            while (!go)
                std::this_thread::yield();
            while (TClock::now() < end) {
                const auto t0 = TClock::now();
                client.T->Call(client.Token, request);
                mine.push_back(
                    std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
            }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    std::vector<double> all;
    for (const auto& t : times)
        all.insert(all.end(), t.begin(), t.end());
    const double rate = static_cast<double>(all.size()) / seconds;
    std::printf("%-22s %-6s %7d %12.0f %9.3f %9.3f\n", layout, kind, clients, rate,
                Percentile(all, 0.50), Percentile(all, 0.99));
    std::fflush(stdout);
}

void Layout(const char* name, const TCluster& cluster, int port, double seconds) {
    std::vector<TClient> pool;
    for (int i = 0; i < kClientCounts[std::size(kClientCounts) - 1]; ++i) {
        auto [t, token] = cluster.Client(port);
        pool.push_back({std::move(t), token});
    }
    for (int clients : kClientCounts)
        Point(name, pool, clients, kRead, "read", seconds);
    for (int clients : kClientCounts)
        Point(name, pool, clients, kWrite, "write", seconds);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    std::printf("%u hardware threads, %.1f s per point\n", std::thread::hardware_concurrency(),
                seconds);
    std::printf("%-22s %-6s %7s %12s %9s %9s\n", "layout", "call", "clients", "calls/s", "p50 ms",
                "p99 ms");
    for (int servers : {1, 2, 4}) {
        TCluster cluster(ZEP_CLUSTER_SCRIPT, ZEP_SERVER_BINARY, servers, "senha-de-bench",
                         {"--number-block", "1"});
        if (servers == 1)
            Layout("1 process, direct", cluster, cluster.ServerPort(1), seconds);
        const std::string name = std::to_string(servers) + " behind HAProxy";
        Layout(name.c_str(), cluster, 0, seconds);
    }
    return 0;
}
