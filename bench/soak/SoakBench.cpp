// The server under hostile clients and failures, against a real zep-server process over
// loopback; prints the figures of the README's reliability section:
//  - connections held at once, and anonymous ones closed by the login timeout;
//  - peak memory of the server while 64 clients send 64 MiB frames;
//  - latency of good calls while 16 clients flood it with wrong logins;
//  - kill -9 during large batch writes, and whether any write was left half stored;
//  - concurrent number draws, and whether any number came twice.
// SQLite, or PostgreSQL with --pg when ZEP_TEST_PG names a server. Run it from a release build:
// build/release/bin/zep-bench-soak [--kills 50] [--records 20000] [--connections 10000]

#include "appserver/detail/Log.h"
#include "bench/appserver/Batch.h"
#include "bench/support/Floors.h"
#include "platform/net/NetConnection.h"
#include "platform/net/RemoteError.h"
#include "platform/net/detail/Wire.h"
#include "tests/platform/net/RawSocket.h"
#include "tests/support/ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zeptest;
using namespace zepbench;
using namespace zep::server;
using plat::TRemoteValue;
using plat::test::Prefix;
using plat::test::TRawSocket;
using Clock = std::chrono::steady_clock;

namespace {

// Runs five scenarios in turn against one prepared database and prints a figure for each. Every
// scenario launches its own server process through Start, so the peak memory or login throttling
// of one does not carry over into the next. Client supplies a logged-in transport and its token
// for ordinary calls, while raw sockets carry that token, or none, where a connection has to be
// held open or fed an unfinished frame. The kill scenario also reads the database over a direct
// connection, which does not depend on the server it kills. An exception that reaches main ends
// the run with exit code 1.
constexpr const char* kPassword = "senha-de-bench";

struct TOptions {
    TProduct Product = TProduct::SQLite;
    int Kills = 50;
    int Records = 20000;
    int Connections = 10000;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TServerProcess Start(const TTestDatabase& db, std::vector<std::string> extra) {
    TServerProcess p(ZEP_SERVER_BINARY, db, std::move(extra));
    // The same password that main hands to Prepare.
    p.SetPassword(kPassword);
    return p;
}

// A logged-in connection; a login that finds the server busy with others tries again.
std::pair<std::unique_ptr<plat::TTcpTransport>, std::string> Client(const TServerProcess& server) {
    // The loop ends only by returning or throwing. Attempts 0 to 49 each sleep 20 ms after a
    // remote error and the 51st rethrows, so the waits add up to about one second. Other exception
    // types pass straight through.
    for (int attempt = 0;; ++attempt) {
        try {
            return server.Client();
        } catch (const plat::ERemoteError&) {
            if (attempt == 50)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

std::string OpenFrame(const std::string& token) {
    return plat::detail::EncodeOpenRequest(1, token, zep::kServerName, 1 << 20);
}

plat::TCallRequest TypesCall() {
    return {"GetTipoOperac",
            {TRemoteValue::FromText("1"), TRemoteValue::FromText("01"), TRemoteValue::FromText("")},
            {}};
}

// Latency percentile of `n` cheap reads on one connection, in ms.
double P99(plat::ITransport& t, const std::string& token, int n) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        t.Call(token, TypesCall());
        ms.push_back(Ms(Clock::now() - t0));
    }
    std::sort(ms.begin(), ms.end());
    // For n = 200 this is index 198, the second slowest call; for n = 3000 it is index 2970. n
    // must be at least 1, since an empty vector has no element to return.
    return ms[ms.size() * 99 / 100];
}

void HeldConnections(const TTestDatabase& db, int count) {
    // The 300 spare places cover the connections opened besides the held ones: the two made
    // through Client and the 200 anonymous ones.
    auto server =
        Start(db, {"--max-connections", std::to_string(count + 300), "--login-timeout-ms", "1000"});
    // The transport is dropped at the end of this statement and only the token is kept; every raw
    // connection below opens with it.
    const std::string token = Client(server).second;
    std::vector<TRawSocket> held;
    for (int i = 0; i < count; ++i) {
        held.push_back(TRawSocket::Connect(static_cast<std::uint16_t>(server.Port())));
        held.back().Send(OpenFrame(token));
        std::string reply;
        // Each connection must have its open request accepted before the next is made, so the
        // count printed at the end is of connections that really got in.
        if (!held.back().ReadFrame(reply) || reply.find("true") == std::string::npos)
            throw std::runtime_error("connection " + std::to_string(i) + " refused");
    }
    auto [t, own] = Client(server);
    const auto t0 = Clock::now();
    const double p99 = P99(*t, own, 200);
    // The mean over the same 200 calls: 500 ms in total gives 2.5 ms a call. `held` has to stay in
    // scope until here, or the calls would no longer run among open connections.
    const double among = Ms(Clock::now() - t0) / 200;
    // These sockets send nothing, so the login timeout is what should end them. All are opened
    // before the first is checked, which lets their timeouts run side by side.
    std::vector<TRawSocket> anonymous;
    for (int i = 0; i < 200; ++i)
        anonymous.push_back(TRawSocket::Connect(static_cast<std::uint16_t>(server.Port())));
    int closed = 0;
    for (auto& s : anonymous)
        closed += s.PeerClosed(3000) ? 1 : 0;
    std::printf("  connections held: %d logged in at once; calls among them %.2f ms on average, "
                "p99 %.2f ms\n",
                count, among, p99);
    std::printf("  anonymous connections closed by the login timeout (1 s): %d of 200\n", closed);
}

double PeakUnderLargeFrames(const TTestDatabase& db, bool loggedIn) {
    auto server = Start(db, {"--workers", "4"});
    const std::string token = Client(server).second;
    std::vector<std::thread> clients;
    for (int i = 0; i < 64; ++i)
        clients.emplace_back([&] {
            // The catch has to be inside the thread: an exception leaving a thread function
            // terminates the whole process.
            try {
                TRawSocket s = TRawSocket::Connect(static_cast<std::uint16_t>(server.Port()));
                if (loggedIn) {
                    s.Send(OpenFrame(token));
                    std::string reply;
                    s.ReadFrame(reply);
                }
                // The prefix announces 64 MiB but only 60 MiB follow, so the frame never
                // completes. If the server buffered all of it, 64 clients would cost it 3840 MiB.
                s.Send(Prefix(64u * 1024 * 1024));
                const std::string chunk(1 << 20, 'x');
                for (int mib = 0; mib < 60; ++mib)
                    s.Send(chunk);
            } catch (const std::exception&) {
                // Refused and closed by the server: what this client was meant to find out.
            }
        });
    for (auto& t : clients)
        t.join();
    // Read after all clients are done but while `server` is still in scope, because the figure is
    // looked up by its process id.
    return PeakMiB(server.Pid());
}

// Wrong logins from 16 clients, as fast as the server answers them, for `seconds`; returns the
// attempts made and those refused before the password was checked. Run in a process of its own,
// at the lowest priority: attackers on other machines would not take this one's processors.
std::pair<int, int> Flood(int port, double seconds) {
    // The child's counters live in its own copy of memory, so the pipe is what carries them back
    // to the parent. It must exist before the fork for both sides to share it.
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        [[maybe_unused]] const int niced = ::nice(19);
        std::atomic<int> attempts{0}, slowed{0};
        std::vector<std::thread> attackers;
        // One deadline for all 16 threads. It is tested only between attempts, so an attempt under
        // way at that moment still finishes and the child can outlast `seconds` a little.
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (int a = 0; a < 16; ++a)
            attackers.emplace_back([&, a] {
                plat::TTransportSettings s;
                s.Port = port;
                plat::TTcpTransport t(s);
                for (int i = 0; Clock::now() < until; ++i) {
                    try {
                        t.Connect();
                        // Each client has a range of a million operator numbers, so attempts do
                        // not repeat one: client 3 on pass 5 uses 903000005.
                        t.Login(std::to_string(900000000LL + a * 1000000LL + i), "errada");
                    } catch (const plat::ERemoteError& e) {
                        // Refusals for too many attempts are told apart from a wrong password only
                        // by this piece of the message, so it has to match the server's wording.
                        if (std::string(e.what()).find("Muitas tentativas") != std::string::npos)
                            ++slowed;
                    } catch (const std::exception&) {
                    }
                    // Counted whatever the outcome, including a connection that failed.
                    ++attempts;
                }
            });
        for (auto& t : attackers)
            t.join();
        const int counts[2] = {attempts.load(), slowed.load()};
        // Both counts go in one small write that the pipe can hold, so the child need not wait for
        // a reader. It then leaves with _exit, which skips the destructors and exit handlers of
        // what it inherited from the parent.
        [[maybe_unused]] const auto w = ::write(out[1], counts, sizeof counts);
        ::_exit(0);
    }
    ::close(out[1]);
    // What comes back is the child's process id and the read end of the pipe, not the counts
    // themselves. The caller reads two ints from the pipe, closes it and waits for the child. With
    // the parent's write end closed, a child that dies early shows up as end of file instead of a
    // read that blocks forever.
    return {child, out[0]};
}

void LoginFlood(const TTestDatabase& db, double seconds) {
    auto server = Start(db, {"--workers", "4"});
    // Logged in before the flood: the guessing slows every login from the same address.
    auto [t, token] = Client(server);
    // Same connection and same number of calls as the flooded measurement, so the ratio compares
    // like with like.
    const double idle = P99(*t, token, 3000);
    const auto [child, counts] = Flood(server.Port(), seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the flood under way
    const double flooded = P99(*t, token, 3000);
    int made[2] = {0, 0};
    // Blocks until the child writes its counts at the end of the flood. If it ends without
    // writing, both stay 0.
    [[maybe_unused]] const auto r = ::read(counts, made, sizeof made);
    ::close(counts);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::printf("  good calls during a flood of wrong logins from 16 clients: p99 %.2f ms, idle "
                "p99 %.2f ms, ratio %.2f (target <= 3); %d attempts, %d refused before the "
                "password was checked\n",
                flooded, idle, flooded / idle, made[0], made[1]);
}

int Count(TDatabase& db, const char* table) {
    // The table name is pasted into the SQL text, so callers pass literals only. COUNT(*) gives
    // one row even for an empty table.
    return static_cast<int>(
        db.QueryOne(std::string("SELECT COUNT(*) FROM ") + table)->at(0).Float());
}

// The batch of `records` transfers with numbers drawn from the server, over the first assets.
std::pair<std::string, std::string> DrawBatch(plat::ITransport& t, const std::string& token,
                                              const std::vector<std::string>& assets) {
    TBatch batch;
    batch.Headers.Fields = zep::HeaderFieldDefs();
    batch.Items.Fields = zep::ItemFieldDefs();
    // Two round trips for each asset, so 20,000 assets take 40,000 calls. That cost is why
    // KillDuringWrites sends a batch again when nothing of it was stored.
    for (const std::string& asset : assets) {
        const std::string number =
            t.Call(token, {"PrxCapaOperaBem",
                           {TRemoteValue::FromText("01"), TRemoteValue::FromText("R")},
                           {}})
                .Value.Text();
        // The item number is drawn for the header number just received, so the order of the two
        // calls matters.
        const std::string item =
            t.Call(token, {"PrxItCapaOperaBem",
                           {TRemoteValue::FromText("01"), TRemoteValue::FromText("R"),
                            TRemoteValue::FromText(number)},
                           {}})
                .Value.Text();
        AddOperation(batch, number, item, asset, 60, 20);
    }
    return {plat::EncodeDataPacket(batch.Headers), plat::EncodeDataPacket(batch.Items)};
}

void KillDuringWrites(const TTestDatabase& db, int kills, int records) {
    auto conn = db.Connect();
    std::vector<std::string> assets;
    conn->QueryEach("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDGRUPOBEM <> "
                    "'000005' ORDER BY CDBEMATIVO",
                    {}, [&](const TRow& r) {
                        // Keeps the first `records` assets. The list has to reach that length,
                        // because a committed write is recognised below by exactly `records` new
                        // rows in each table.
                        if (static_cast<int>(assets.size()) < records)
                            assets.push_back(r[0].Text());
                    });
    // A fixed seed repeats the same random sequence in each run; the delays still scale with the
    // measured write time.
    std::mt19937 random(7);
    std::pair<std::string, std::string> batch;
    bool draw = true;
    double writeMs = 0;
    int partial = 0, whole = 0, none = 0;
    // Round 0 only measures, so 50 kills make 51 rounds, each with a new server.
    for (int round = 0; round <= kills; ++round) {
        auto server = Start(db, {"--workers", "2"});
        auto [t, token] = Client(server);
        if (draw)
            batch = DrawBatch(*t, token, assets);
        // Taken after the draws and before the write, so that the differences below come from the
        // write alone.
        const int headers = Count(*conn, "CAPAOPERABEM"), items = Count(*conn, "ITCAPAOPERABEM");
        // The transport pointer and the token are copied into named captures because structured
        // bindings cannot be captured directly before C++20. `batch` is taken by reference and
        // must not change until the join.
        std::thread writer([&, tr = t.get(), tok = token] {
            try {
                tr->Call(tok,
                         {"SetTransContabil",
                          {TRemoteValue::FromPacket(batch.first),
                           TRemoteValue::FromPacket(batch.second), TRemoteValue::FromText("TC")},
                          {2}});
            } catch (const std::exception&) {
                // Killed under the call: the reply never came.
            }
        });
        const auto t0 = Clock::now();
        if (round == 0) {
            // The first write runs whole: how long one takes sets when the others are killed.
            writer.join();
            writeMs = Ms(Clock::now() - t0);
        } else {
            // For a 400 ms write the kill falls between 20 and 440 ms. The upper end lies beyond
            // the measured time, so some kills can arrive after the commit.
            std::uniform_real_distribution<double> when(0.05 * writeMs, 1.1 * writeMs);
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(when(random)));
            ::kill(server.Pid(), SIGKILL);
            // The thread uses the transport and the batch, so it must finish before the counts are
            // read and the round's objects are destroyed.
            writer.join();
        }
        const int dh = Count(*conn, "CAPAOPERABEM") - headers;
        const int di = Count(*conn, "ITCAPAOPERABEM") - items;
        // Once headers were stored, the batch's numbers are used up and the next round draws new
        // ones. If none were, the same batch goes out again.
        draw = dh != 0;
        if (round == 0)
            continue;
        // With 20,000 records, 0 and 0 new rows means nothing was stored, 20,000 and 20,000 means
        // the write committed, and any other pair, such as 20,000 and 7,000, is a partial write.
        if (dh == 0 && di == 0)
            ++none;
        else if (dh == records && di == records)
            ++whole;
        else
            ++partial;
    }
    std::printf("  kill -9 during %d-record writes (%.0f ms each): %d kills, %d partial writes "
                "(%d left nothing, %d had committed)\n",
                records, writeMs, kills, partial, none, whole);
}

void Draws(const TTestDatabase& db) {
    auto server = Start(db, {"--workers", "8"});
    // One slot per client, sized before the threads start: each thread appends only to its own
    // vector, so no lock is needed.
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            auto [t, token] = Client(server);
            for (int i = 0; i < 1000; ++i)
                got[c].push_back(
                    t->Call(token, {"PrxCapaOperaBem",
                                    {TRemoteValue::FromText("01"), TRemoteValue::FromText("R")},
                                    {}})
                        .Value.Text());
        });
    for (auto& t : clients)
        t.join();
    std::set<std::string> distinct;
    std::size_t all = 0;
    for (const auto& g : got) {
        distinct.insert(g.begin(), g.end());
        all += g.size();
    }
    // Repeats count both within a client and between clients: 8,000 draws with 7,998 distinct
    // numbers print 2.
    std::printf("  number draws: 8 clients x 1000, %zu duplicates\n", all - distinct.size());
}

} // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        // Consumes the following argument by advancing i. A flag at the end of the line yields 0,
        // as does text that is not a number. Unknown flags are ignored.
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (k == "--pg")
            o.Product = TProduct::PostgreSQL;
        else if (k == "--kills")
            o.Kills = next();
        else if (k == "--records")
            o.Records = next();
        else if (k == "--connections")
            o.Connections = next();
    }
    if (o.Product == TProduct::PostgreSQL && TTestDatabase::PgServer().empty()) {
        std::fprintf(stderr, "zep-bench-soak: --pg needs ZEP_TEST_PG (scripts/pg-throwaway)\n");
        return 1;
    }
    // Thousands of sockets on both sides; the server inherits the limit.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // A process may raise its soft limit up to the hard one without extra privileges. This has to
    // precede the first server start for the server to inherit it.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    // Stays below half of the limit and leaves 400 more descriptors free: a limit of 4096 allows
    // 1648 connections, while 1048576 leaves the default 10,000 as it is.
    const int connections =
        std::min<int>(o.Connections, static_cast<int>(files.rlim_cur / 2) - 400);
    detail::SetLogEnabled(false);
    try {
        // Asks for more than the write test uses, since that test filters out one asset group:
        // 20,000 records give 30,100.
        auto db = Prepare(o.Product, kPassword, o.Records + o.Records / 2 + 100);
        std::printf("reliability soak (%s)\n",
                    o.Product == TProduct::SQLite ? "SQLite" : "PostgreSQL");
        HeldConnections(*db, connections);
        std::printf("  peak RSS, 64 anonymous clients sending 64 MiB frames: %.0f MiB (target < "
                    "512 MiB)\n",
                    PeakUnderLargeFrames(*db, false));
        std::printf("  peak RSS, 64 logged-in clients sending 64 MiB frames: %.0f MiB\n",
                    PeakUnderLargeFrames(*db, true));
        LoginFlood(*db, 3);
        Draws(*db);
        KillDuringWrites(*db, o.Kills, o.Records);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-soak: %s\n", e.what());
        return 1;
    }
    return 0;
}
