// The server under hostile clients and failures, against a real zep-server process over
// loopback; prints the figures of the README's reliability section:
//  - connections held at once, and anonymous ones closed by the login timeout;
//  - peak memory of the server while 64 clients send 64 MiB frames;
//  - latency of good calls while 16 clients flood it with wrong logins;
//  - kill -9 during large batch writes, and whether any write was left half stored;
//  - concurrent number draws, and whether any number came twice;
//  - good calls' success and p99 beside idle under attacks: one operator's buffer flood, a flood
//    of connections that never log in, a burst of 100 logins, frames of numbers and of nulls,
//    the company field of packets spelt otherwise or given twice, a compact packet repeating a
//    long text in every row, and one session's flood of keyed writes.
// SQLite, or PostgreSQL with --pg when ZEP_TEST_PG names a server. Run it from a release build:
// build/release/bin/zep-bench-soak [--kills 50] [--records 20000] [--connections 10000]
//     [--attacks-only]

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
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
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
    bool AttacksOnly = false;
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
    // All of one operator here, beyond an operator's usual share of the places.
    auto server =
        Start(db, {"--max-connections", std::to_string(count + 300), "--max-operator-connections",
                   std::to_string(count + 300), "--login-timeout-ms", "1000"});
    const std::string token = Client(server).second;
    std::vector<TRawSocket> held;
    for (int i = 0; i < count; ++i) {
        held.push_back(TRawSocket::Connect(static_cast<std::uint16_t>(server.Port())));
        held.back().Send(OpenFrame(token));
        std::string reply;
        if (!held.back().ReadFrame(reply) || reply.find("true") == std::string::npos)
            throw std::runtime_error("connection " + std::to_string(i) + " refused");
    }
    auto [t, own] = Client(server);
    const auto t0 = Clock::now();
    const double p99 = P99(*t, own, 200);
    const double among = Ms(Clock::now() - t0) / 200;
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

// ---- attacks beside good calls

// A logged-in connection of `op` (a login the server refuses as busy is tried again).
std::pair<std::unique_ptr<plat::TTcpTransport>, std::string> ClientAs(const TServerProcess& server,
                                                                      const std::string& op) {
    for (int attempt = 0;; ++attempt) {
        try {
            plat::TTransportSettings s;
            s.Port = server.Port();
            auto t = std::make_unique<plat::TTcpTransport>(s);
            t->Connect();
            std::string token = t->Login(op, kPassword).Token;
            t->OpenModule(token, std::string(zep::kServerName));
            return {std::move(t), token};
        } catch (const plat::ERemoteError&) {
            if (attempt == 50)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

double Percentile99(std::vector<double> ms) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() * 99 / 100];
}

// Good calls of another operator while `attack` runs: how many succeeded and their p99, printed
// beside the p99 of the same calls idle.
void Beside(const TServerProcess& server, const char* name,
            const std::function<std::string()>& attack) {
    auto [good, token] = ClientAs(server, "000000000002");
    const double idle = P99(*good, token, 500);
    std::atomic<bool> done{false};
    std::string said;
    std::thread attacker([&] {
        try {
            said = attack();
        } catch (const std::exception& e) {
            said = std::string("the attack failed: ") + e.what();
        }
        done = true;
    });
    std::vector<double> ms;
    int ok = 0, all = 0;
    while (!done || all < 200) {
        const auto t0 = Clock::now();
        ++all;
        try {
            good->Call(token, TypesCall());
            ++ok;
            ms.push_back(Ms(Clock::now() - t0));
        } catch (const plat::ETransportError&) {
            good->Connect();
            good->OpenModule(token, std::string(zep::kServerName));
        } catch (const std::exception&) {
        }
        if (done && all >= 200)
            break;
    }
    attacker.join();
    std::printf("  %s: good calls %d of %d (%.1f%%), p99 %.2f ms, idle p99 %.2f ms; %s\n", name, ok,
                all, 100.0 * ok / all, Percentile99(ms), idle, said.c_str());
}

// Partial frames of `bytes` held on `count` connections of one operator.
std::string HoldFrames(const TServerProcess& server, const std::string& token, int count,
                       std::size_t bytes, double seconds) {
    std::vector<TRawSocket> held;
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        held.push_back(TRawSocket::Connect(static_cast<std::uint16_t>(server.Port())));
        held.back().Send(OpenFrame(token));
        std::string reply;
        held.back().ReadFrame(reply);
        try {
            held.back().Send(Prefix(static_cast<std::uint32_t>(bytes)));
            const std::string chunk(1 << 20, 'x');
            for (std::size_t sent = 0; sent + chunk.size() < bytes; sent += chunk.size())
                held.back().Send(chunk);
        } catch (const std::exception&) {
            ++refused; // refused and closed by the server
        }
        if (held.back().PeerClosed(0))
            ++refused;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return std::to_string(count) + " connections of one operator holding partial " +
           std::to_string(bytes >> 20) + " MiB frames, " + std::to_string(refused) + " refused";
}

// Connections that never log in, from an address of their own, reopened as the server closes
// them, for `seconds`, while new connections log in beside them from another.
std::string AnonymousFlood(const TServerProcess& server, int count, double seconds) {
    std::vector<std::optional<TRawSocket>> flood(static_cast<std::size_t>(count));
    std::atomic<int> logins{0}, loggedIn{0};
    std::atomic<bool> stop{false};
    std::vector<double> loginMs;
    std::string failure;
    std::thread newcomers([&] {
        while (!stop) {
            ++logins;
            const auto t0 = Clock::now();
            try {
                plat::TTransportSettings s;
                s.Port = server.Port();
                plat::TTcpTransport t(s);
                t.Connect();
                t.Login("000000000003", kPassword);
                loginMs.push_back(Ms(Clock::now() - t0));
                ++loggedIn;
            } catch (const std::exception& e) {
                if (failure.empty())
                    failure = e.what();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    long reopened = 0;
    // Each closed one is opened again within a few milliseconds: as fast as the server closes
    // them, without spinning a processor of the server's machine on the looking.
    while (Clock::now() < until) {
        for (auto& s : flood) {
            if (s && !s->PeerClosed(0))
                continue;
            try {
                s.emplace(TRawSocket::Connect(static_cast<std::uint16_t>(server.Port()),
                                              INADDR_LOOPBACK + 1));
                ++reopened;
            } catch (const std::exception&) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    newcomers.join();
    return std::to_string(count) + " anonymous connections reopened " + std::to_string(reopened) +
           " times; new logins beside them " + std::to_string(loggedIn.load()) + " of " +
           std::to_string(logins.load()) + ", p99 " +
           std::to_string(static_cast<int>(Percentile99(loginMs))) + " ms" +
           (failure.empty() ? "" : "; the first refused: " + failure);
}

// `clients` logins at the same moment: how many succeeded, their p99, and the server's threads.
int ThreadsOf(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return 0;
}

std::string LoginBurst(const TServerProcess& server, int clients) {
    std::vector<double> ms(static_cast<std::size_t>(clients), -1);
    std::mutex m;
    std::map<std::string, std::pair<int, double>> refusals; // text: count, slowest ms
    std::vector<std::thread> logins;
    std::atomic<bool> go{false};
    for (int i = 0; i < clients; ++i)
        logins.emplace_back([&, i] {
            plat::TTransportSettings s;
            s.Port = server.Port();
            plat::TTcpTransport t(s);
            try {
                t.Connect();
                while (!go)
                    std::this_thread::yield();
                const auto t0 = Clock::now();
                try {
                    t.Login("000000000001", kPassword);
                    ms[static_cast<std::size_t>(i)] = Ms(Clock::now() - t0);
                } catch (const std::exception& e) {
                    const std::lock_guard lock(m);
                    auto& [n, slowest] = refusals[std::string(e.what()).substr(0, 100)];
                    ++n;
                    slowest = std::max(slowest, Ms(Clock::now() - t0));
                }
            } catch (const std::exception&) {
            }
        });
    go = true;
    for (auto& t : logins)
        t.join();
    std::vector<double> done;
    for (double m : ms)
        if (m >= 0)
            done.push_back(m);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%zu of %d logins succeeded, p99 %.0f ms, server threads %d",
                  done.size(), clients, Percentile99(done), ThreadsOf(server.Pid()));
    std::string said = buf;
    for (const auto& [text, seen] : refusals)
        said += "; " + std::to_string(seen.first) + " refused within " +
                std::to_string(static_cast<int>(seen.second)) + " ms: " + text;
    return said;
}

// Logged-in frames of a compact array (`item` repeated to `bytes`), four at once.
std::string CompactFrames(const TServerProcess& server, const std::string& token,
                          const std::string& item, std::size_t bytes) {
    std::string args;
    args.reserve(bytes + item.size());
    while (args.size() + item.size() < bytes)
        args += item;
    args += R"({"t":"text","v":""})";
    const std::string payload =
        R"({"jsonrpc":"2.0","id":2,"method":"module.call","params":{"token":")" + token +
        R"(","method":"GetTipoOperac","args":[)" + args + R"(],"byref":[]}})";
    std::mutex m;
    std::map<std::string, int> refusals;
    std::atomic<int> closed{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&] {
            try {
                TRawSocket s = TRawSocket::Connect(static_cast<std::uint16_t>(server.Port()));
                s.Send(OpenFrame(token));
                std::string reply;
                s.ReadFrame(reply);
                s.Send(Prefix(static_cast<std::uint32_t>(payload.size())) + payload);
                if (s.ReadFrame(reply, 60000))
                    const std::lock_guard lock(m);
                refusals[reply.substr(0, 160)]++;
            } catch (const std::exception&) {
                ++closed; // refused and closed while it was still sending
            }
        });
    for (auto& t : senders)
        t.join();
    std::string said = "4 frames of " + std::to_string(payload.size() >> 20) + " MiB, " +
                       std::to_string(closed.load()) + " closed while sending";
    for (const auto& [reply, n] : refusals)
        said += "; " + std::to_string(n) + " answered " + reply;
    return said;
}

// Processor seconds the process has used (user and system).
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The company's header and item rows, as "headers/items".
std::string OperationRowsOf(TDatabase& db, const char* company) {
    const auto n = [&](const char* table) {
        return std::to_string(static_cast<long>(
            db.QueryOne(std::string("SELECT COUNT(*) FROM ") + table + " WHERE CDEMPRESA = ?",
                        {plat::TValue(company)})
                ->at(0)
                .Float()));
    };
    return n("CAPAOPERABEM") + "/" + n("ITCAPAOPERABEM");
}

// An operation of company 02 (numbers drawn by an operator granted it), its company field spelt
// in lower case, in mixed case, or given twice with 01 first: sent by an operator granted only 01.
std::vector<std::pair<std::string, std::string>> RespeltWrites(const TServerProcess& server,
                                                               TDatabase& conn) {
    auto [t, token] = ClientAs(server, "000000000002");
    const auto asset =
        conn.QueryOne("SELECT MIN(CDBEMATIVO) FROM BEMATIVO WHERE CDEMPRESA = '02'")->at(0).Text();
    auto draw = [&, &t = t, &token = token](const char* method, std::vector<TRemoteValue> args) {
        return t->Call(token, {method, std::move(args), {}}).Value.Text();
    };
    const std::string number =
        draw("PrxCapaOperaBem", {TRemoteValue::FromText("02"), TRemoteValue::FromText("R")});
    const std::string item =
        draw("PrxItCapaOperaBem", {TRemoteValue::FromText("02"), TRemoteValue::FromText("R"),
                                   TRemoteValue::FromText(number)});
    TBatch batch;
    batch.Headers.Fields = zep::HeaderFieldDefs();
    batch.Items.Fields = zep::ItemFieldDefs();
    AddOperation(batch, number, item, asset, 60, 20);
    std::vector<std::pair<std::string, std::string>> writes;
    for (const char* spelling : {"cdempresa", "CdEmPrEsA", "CDEMPRESA"}) {
        const bool twice = std::string(spelling) == "CDEMPRESA";
        std::string packets[2];
        int n = 0;
        for (plat::TDataPacket p : {batch.Headers, batch.Items}) {
            const auto c = static_cast<std::size_t>(
                std::find_if(p.Fields.begin(), p.Fields.end(),
                             [](const plat::TFieldDef& f) { return f.Name == "CDEMPRESA"; }) -
                p.Fields.begin());
            p.Fields[c].Name = spelling;
            for (auto& row : p.Rows)
                row[c] = plat::TValue("02");
            if (twice) {
                p.Fields.insert(p.Fields.begin(), plat::TFieldDef("CDEMPRESA"));
                for (auto& row : p.Rows)
                    row.insert(row.begin(), plat::TValue("01"));
            }
            packets[n++] = plat::EncodeDataPacket(p);
        }
        writes.emplace_back(packets[0], packets[1]);
    }
    return writes;
}

std::string CompanySpellings(const TServerProcess& server, const TTestDatabase& db,
                             double seconds) {
    auto conn = db.Connect();
    const auto writes = RespeltWrites(server, *conn);
    const std::string before = OperationRowsOf(*conn, "02");
    auto [t, token] = ClientAs(server, "000000000003");
    int sent = 0, refused = 0;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until)
        for (const auto& [headers, items] : writes) {
            ++sent;
            try {
                t->Call(token, {"SetTransContabil",
                                {TRemoteValue::FromPacket(headers), TRemoteValue::FromPacket(items),
                                 TRemoteValue::FromText("TC")},
                                {2}});
            } catch (const plat::ERemoteError&) {
                ++refused;
            }
        }
    return std::to_string(refused) + " of " + std::to_string(sent) +
           " writes naming company 02 refused; its rows before " + before + ", after " +
           OperationRowsOf(*conn, "02");
}

// Requests whose packet holds a long text in its first row's company field and repeats it in
// every row after, from one operator at once: the server's processor time and how long they take.
std::string Amplification(const TServerProcess& server, int requests, std::size_t text, int rows) {
    std::string packet = R"({"fields":[{"name":"CDEMPRESA","type":"string"},)"
                         R"({"name":"NRSEQCAPAOPEBEM","type":"string"}],"rows":[)";
    packet += "[\"" + std::string(text, '1') + "\",\"0000000001\"]";
    for (int r = 1; r < rows; ++r)
        packet += R"(,[{"repeat":true},")" + std::to_string(1000000000 + r) + "\"]";
    packet += "]}";
    // Logged in first: the logins' password checks are not the attack's cost.
    std::vector<std::pair<std::unique_ptr<plat::TTcpTransport>, std::string>> clients;
    for (int i = 0; i < requests; ++i)
        clients.push_back(ClientAs(server, "000000000003"));
    const double cpu0 = CpuSeconds(server.Pid());
    const auto t0 = Clock::now();
    std::mutex m;
    int refused = 0;
    std::string first;
    std::vector<std::thread> senders;
    for (auto& [t, token] : clients)
        senders.emplace_back([&, t = t.get(), token = token] {
            try {
                t->Call(token, {"SetTransContabil",
                                {TRemoteValue::FromPacket(packet), TRemoteValue(),
                                 TRemoteValue::FromText("TC")},
                                {2}});
            } catch (const std::exception& e) {
                const std::lock_guard lock(m);
                if (refused++ == 0)
                    first = std::string(e.what()).substr(0, 120);
            }
        });
    for (auto& s : senders)
        s.join();
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "%d requests of %.1f MiB (%d rows repeating a %.0f MiB text), %d refused "
                  "(\"%s\"), all answered in %.1f s, server processor %.1f s",
                  requests, static_cast<double>(packet.size()) / (1 << 20), rows,
                  static_cast<double>(text) / (1 << 20), refused, first.c_str(),
                  Seconds(t0, Clock::now()), CpuSeconds(server.Pid()) - cpu0);
    return buf;
}

// One session's keyed writes as fast as the server takes them, past the session's bound; then
// the logins and number draws of others, beside their figures before the flood.
std::string KeyFlood(const TServerProcess& server, double seconds) {
    auto logins = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            const auto t0 = Clock::now();
            ClientAs(server, "000000000002");
            ms.push_back(Ms(Clock::now() - t0));
        }
        return Percentile99(ms);
    };
    const double loginIdle = logins();
    auto [t, token] = ClientAs(server, "000000000003");
    // The cheapest write that is stored: a batch of no operations still records its key.
    const std::string none = plat::EncodeDataPacket({zep::HeaderFieldDefs(), {}});
    int stored = 0, refused = 0;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (int k = 0; Clock::now() < until; ++k) {
        plat::TCallRequest write{
            "SetTransContabil",
            {TRemoteValue::FromPacket(none), TRemoteValue(), TRemoteValue::FromText("TC")},
            {2}};
        write.Key = "k-" + std::to_string(k);
        try {
            t->Call(token, write);
            ++stored;
        } catch (const plat::ERemoteError&) {
            ++refused;
        }
    }
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "%d keyed writes stored, %d refused past the session's bound; logins after it "
                  "p99 %.0f ms (before %.0f ms)",
                  stored, refused, logins(), loginIdle);
    return buf;
}

void Attacks(const TTestDatabase& db) {
    {
        auto server = Start(db, {"--workers", "4"});
        const std::string token = Client(server).second;
        Beside(server, "buffer flood by one operator",
               [&] { return HoldFrames(server, token, 5, 55u << 20, 3); });
        std::printf("    peak RSS %.0f MiB\n", PeakMiB(server.Pid()));
    }
    {
        auto server = Start(db, {"--workers", "4", "--login-timeout-ms", "2000"});
        Beside(server, "slot flood by anonymous connections",
               [&] { return AnonymousFlood(server, 1010, 4); });
    }
    {
        auto server = Start(db, {"--workers", "4"});
        Beside(server, "login burst", [&] { return LoginBurst(server, 100); });
    }
    for (const auto& [name, item, bytes] : {std::tuple<const char*, std::string, std::size_t>{
                                                "number-frames", "1,", (64u << 20) - 1024},
                                            {"null-frames", "null,", 60u << 20}}) {
        auto server = Start(db, {"--workers", "4"});
        const std::string token = Client(server).second;
        Beside(server, name, [&] { return CompactFrames(server, token, item, bytes); });
        std::printf("    peak RSS %.0f MiB\n", PeakMiB(server.Pid()));
    }
    {
        auto server = Start(db, {"--workers", "4"});
        Beside(server, "company field spelt otherwise or twice",
               [&] { return CompanySpellings(server, db, 3); });
        Beside(server, "compact amplification",
               [&] { return Amplification(server, 8, 10u << 20, 20000); });
        std::printf("    peak RSS %.0f MiB\n", PeakMiB(server.Pid()));
    }
    {
        auto server = Start(db, {"--workers", "4", "--max-session-keys", "500"});
        Beside(server, "keyed writes of one session", [&] { return KeyFlood(server, 5); });
    }
}

} // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (k == "--pg")
            o.Product = TProduct::PostgreSQL;
        else if (k == "--kills")
            o.Kills = next();
        else if (k == "--records")
            o.Records = next();
        else if (k == "--connections")
            o.Connections = next();
        else if (k == "--attacks-only")
            o.AttacksOnly = true;
    }
    if (o.Product == TProduct::PostgreSQL && TTestDatabase::PgServer().empty()) {
        std::fprintf(stderr, "zep-bench-soak: --pg needs ZEP_TEST_PG (scripts/pg-throwaway)\n");
        return 1;
    }
    // Thousands of sockets on both sides; the server inherits the limit.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int connections =
        std::min<int>(o.Connections, static_cast<int>(files.rlim_cur / 2) - 400);
    detail::SetLogEnabled(false);
    // Each figure as it comes: a run cut short still shows what it measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        auto db = Prepare(o.Product, kPassword, o.Records + o.Records / 2 + 100);
        std::printf("reliability soak (%s)\n",
                    o.Product == TProduct::SQLite ? "SQLite" : "PostgreSQL");
        if (o.AttacksOnly) {
            Attacks(*db);
            return 0;
        }
        HeldConnections(*db, connections);
        std::printf("  peak RSS, 64 anonymous clients sending 64 MiB frames: %.0f MiB (target < "
                    "512 MiB)\n",
                    PeakUnderLargeFrames(*db, false));
        std::printf("  peak RSS, 64 logged-in clients sending 64 MiB frames: %.0f MiB\n",
                    PeakUnderLargeFrames(*db, true));
        LoginFlood(*db, 3);
        Attacks(*db);
        Draws(*db);
        KillDuringWrites(*db, o.Kills, o.Records);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-soak: %s\n", e.what());
        return 1;
    }
    return 0;
}
