// Several zep-server processes behind HAProxy on two PostgreSQL members under Patroni (automatic
// failover, synchronous standby): the set scripts/cluster starts, once for the whole suite.

#include "appserver/Admin.h"
#include "appserver/Database.h"
#include "appserver/DemoData.h"
#include "appserver/detail/Wordings.h"
#include "bench/appserver/Batch.h"
#include "platform/data/Packet.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/Cluster.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

using namespace zeptest;

namespace {

const plat::TCallRequest kDraw{"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}};
const plat::TCallRequest kTypes{"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}};
const char* const kDatabaseDown = "O banco de dados do servidor de aplicação está inacessível.";

std::vector<plat::TRemoteValue> ProcessArgs(const std::string& number) {
    return {Txt("01"), Txt(""), Txt(number), Txt("R"), Txt("000000000002")};
}
// Processing a transfer locks its asset's row first (operation 1 is a transfer of asset 2).
std::string LockAsset(const std::string& asset) {
    return "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = '" + asset +
           "' FOR UPDATE";
}

using Clock = std::chrono::steady_clock;

class Cluster : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (PgConnString().empty())
            return;
        try {
            cluster_ =
                std::make_unique<TCluster>(ZEP_CLUSTER_SCRIPT, ZEP_SERVER_BINARY, 2, kTestPassword);
        } catch (const std::exception& e) {
            startFailure_ = e.what();
        }
    }
    static void TearDownTestSuite() { cluster_.reset(); }
    void SetUp() override {
        ZEP_REQUIRE_PG();
        ASSERT_TRUE(cluster_) << "scripts/cluster did not start: " << startFailure_;
    }
    // Whatever a test killed is started again, so the next one finds the whole set.
    void TearDown() override {
        if (!cluster_)
            return;
        for (const char* what : {"start 1", "start 2", "start pg1", "start pg2"})
            cluster_->Command(what);
    }

    /// A client that reconnects through the balancer whenever its connection fails, as the
    /// desktop does, and then repeats the call.
    struct TClient {
        const TCluster& Cluster;
        std::unique_ptr<plat::TTcpTransport> T;
        std::string Token;
        int Reconnects = 0;

        // The login too may meet a server being killed, when a loaded machine starts a client
        // late.
        explicit TClient(const TCluster& c) : Cluster(c) {
            for (int attempt = 0;; ++attempt) {
                try {
                    Retry([&] {
                        std::tie(T, Token) = Cluster.Client();
                        return 0;
                    });
                    return;
                } catch (const plat::ERemoteError&) {
                    // A login that cannot be answered in time is refused (the queue is full, or
                    // its deadline passed on a busy machine); an operator told so tries again.
                    if (attempt == 20)
                        throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
            }
        }
        plat::TRemoteValue Call(const plat::TCallRequest& request) {
            return Retry([&] {
                if (!T)
                    T = Cluster.Resume(Token);
                return T->Call(Token, request).Value;
            });
        }
        /// Call, also resending while the server answers that its database is out of reach, its
        /// call ran out of time or its outcome is unknown (a failover under way), for up to a
        /// minute.
        plat::TRemoteValue Persist(const plat::TCallRequest& request) {
            const auto until = Clock::now() + std::chrono::seconds(60);
            for (;;) {
                try {
                    return Call(request);
                } catch (const plat::ERemoteError& e) {
                    const std::string_view text = e.what();
                    const bool outage = e.Code() == plat::rpc::kErrOutcomeUnknown ||
                                        text == kDatabaseDown ||
                                        text.find("tempo limite") != std::string_view::npos;
                    if (!outage || Clock::now() > until)
                        throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
        template <class F> std::invoke_result_t<F> Retry(F f) {
            for (int attempt = 0;; ++attempt) {
                try {
                    return f();
                } catch (const plat::ETransportError&) {
                    if (attempt == 100)
                        throw;
                    T.reset();
                    ++Reconnects;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
        void Reconnect() { T.reset(); }
    };

    /// Stores a pending transfer of `asset` to group 000001 (which passes every processing
    /// check) as the batch screen sends it, with the retry key `key`; returns its number.
    static std::string WriteTransfer(TClient& client, const std::string& asset,
                                     const std::string& key) {
        const std::string number = client.Persist(kDraw).Text();
        const std::string item =
            client.Persist({"PrxItCapaOperaBem", {Txt("01"), Txt("R"), Txt(number)}, {}}).Text();
        zepbench::TBatch batch;
        batch.Headers.Fields = zep::HeaderFieldDefs();
        batch.Items.Fields = zep::ItemFieldDefs();
        zepbench::AddOperation(batch, number, item, asset, 300, 4);
        batch.Items.Rows.back()[static_cast<std::size_t>(
            zep::FieldIndex(zep::ItemLayout(), "CDGRUPOITCNOVO"))] = plat::TValue("000001");
        client.Persist({"SetTransContabil",
                        {Pkt(plat::EncodeDataPacket(batch.Headers)),
                         Pkt(plat::EncodeDataPacket(batch.Items)), Txt("TC")},
                        {2},
                        key});
        return number;
    }
    /// Assets of company 01 that a transfer to group 000001 may take.
    std::vector<std::string> Assets() const {
        std::vector<std::string> assets;
        for (const auto& row :
             Open()->Query("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                           "CDGRUPOBEM <> '000001' AND DTBAIXATOTABEMA IS NULL ORDER BY 1"))
            assets.push_back(row.at(0).Text());
        return assets;
    }

    static std::unique_ptr<zep::server::TDatabase> Open() {
        return zep::server::TDatabase::Open(zep::server::ParseDatabase(cluster_->Database()));
    }
    static std::string Situation(zep::server::TDatabase& db, const std::string& number) {
        return db
            .QueryOne("SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                      "NRSEQCAPAOPEBEM = ?",
                      {plat::TValue(number)})
            ->at(0)
            .Text();
    }
    /// The servers (their numbers) whose calls wait for a row lock, once `count` of them do;
    /// each server names its database connections after itself.
    static std::vector<std::string> LockWaiters(std::size_t count) {
        auto db = Open();
        std::vector<std::string> servers;
        for (int i = 0; i < 200 && servers.size() < count; ++i) {
            servers.clear();
            for (const auto& row :
                 db->Query("SELECT application_name FROM pg_stat_activity WHERE wait_event_type "
                           "= 'Lock' AND application_name LIKE 'zep-server-%'"))
                servers.push_back(row.at(0).Text().substr(11));
            if (servers.size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return servers;
    }

    static inline std::unique_ptr<TCluster> cluster_;
    static inline std::string startFailure_;
};

TEST_F(Cluster, ALoginOnOneServerHoldsOnTheOtherAndALogoutEndsItOnBoth) {
    auto [first, token] = cluster_->Client(cluster_->ServerPort(1));
    auto second = cluster_->Resume(token, cluster_->ServerPort(2));
    EXPECT_TRUE(second->Call(token, kTypes).Value.IsPacket());
    EXPECT_TRUE(first->Call(token, kTypes).Value.IsPacket());
    second->Logout(token);
    // Any hold of sessions in a process's memory must give way within about a second.
    std::string refused;
    for (int i = 0; i < 15 && refused.empty(); ++i) {
        refused = ErrorOf([&, &first = first, &token = token] { first->Call(token, kTypes); });
        if (refused.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(refused, "Sessão expirada ou inválida. Entre novamente no sistema.");
}

TEST_F(Cluster, EightClientsThroughTheBalancerDrawNoNumberTwice) {
    constexpr int kClients = 8, kDraws = 1000;
    std::vector<std::vector<std::string>> drawn(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            TClient client(*cluster_);
            for (int i = 0; i < kDraws; ++i) {
                // A new connection now and then: the balancer may send it to the other server.
                if (i % 250 == 249)
                    client.Reconnect();
                drawn[static_cast<std::size_t>(c)].push_back(client.Call(kDraw).Text());
            }
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& d : drawn) {
        EXPECT_EQ(d.size(), std::size_t(kDraws));
        all.insert(d.begin(), d.end());
    }
    EXPECT_EQ(all.size(), std::size_t(kClients * kDraws));
}

TEST_F(Cluster, AServerKilledMidRunLosesNoClientAndRepeatsNoNumber) {
    constexpr int kClients = 4, kDraws = 600;
    std::vector<std::vector<std::string>> drawn(kClients);
    std::atomic<int> total{0}, reconnects{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            TClient client(*cluster_);
            for (int i = 0; i < kDraws; ++i) {
                drawn[static_cast<std::size_t>(c)].push_back(client.Call(kDraw).Text());
                ++total;
            }
            reconnects += client.Reconnects;
        });
    while (total < kClients * kDraws / 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cluster_->Command("kill 1");
    for (auto& t : threads)
        t.join();
    // The balancer spreads the clients, so some were on the killed server and came back.
    EXPECT_GT(reconnects.load(), 0);
    std::set<std::string> all;
    for (const auto& d : drawn) {
        EXPECT_EQ(d.size(), std::size_t(kDraws));
        all.insert(d.begin(), d.end());
    }
    EXPECT_EQ(all.size(), std::size_t(kClients * kDraws));
    // The health check took it out of the balancer.
    bool down = false;
    for (int i = 0; i < 150 && !down; ++i) {
        std::ifstream log(cluster_->Folder() + "/haproxy.log");
        const std::string text((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
        down = text.find("servers/s1 is DOWN") != std::string::npos;
        if (!down)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(down);
    // The survivor serves new logins alone.
    TClient survivor(*cluster_);
    EXPECT_TRUE(survivor.Call(kTypes).IsPacket());
}

TEST_F(Cluster, AKilledServerAndAKilledPrimaryLoseNoAcknowledgedWrite) {
    // Keyed writes from several clients without pause, through a server kill and the primary's
    // death (its Patroni and PostgreSQL together); Patroni promotes the standby by itself. An
    // asset takes one pending transfer to a group: each write has an asset of its own.
    const auto assets = zep::server::GenerateAssets(*Open(), "01", 3000);
    std::atomic<std::size_t> nextAsset{0};
    const std::string otherToken = TClient(*cluster_).Token;
    constexpr int kWriters = 4;
    std::mutex m;
    std::vector<std::pair<std::string, Clock::time_point>> acknowledged;
    std::vector<std::string> failures;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            try {
                TClient client(*cluster_);
                for (std::size_t a; !stop && (a = nextAsset++) < assets.size();) {
                    const std::string number =
                        WriteTransfer(client, assets[a], "load-" + std::to_string(a));
                    std::lock_guard lock(m);
                    acknowledged.emplace_back(number, Clock::now());
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(m);
                failures.push_back(e.what());
            }
        });
    auto count = [&] {
        std::lock_guard lock(m);
        return acknowledged.size();
    };
    // Waits until `more` writes beyond those acknowledged now have been, for up to 90 s.
    auto writes = [&](std::size_t more) {
        const std::size_t target = count() + more;
        for (int i = 0; i < 900 && count() < target && failures.empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return count() >= target;
    };
    bool progressed = writes(50);
    const auto serverKilled = Clock::now();
    cluster_->Command("kill 1");
    progressed = progressed && writes(100);
    cluster_->Command("start 1");
    progressed = progressed && writes(50);
    const auto primaryKilled = Clock::now();
    cluster_->Command("kill-primary");
    progressed = progressed && writes(100);
    stop = true;
    for (auto& t : writers)
        t.join();
    ASSERT_TRUE(failures.empty()) << failures.front();
    ASSERT_TRUE(progressed);

    // The longest time without an acknowledged write after each event.
    auto outage = [&](Clock::time_point from, Clock::time_point to) {
        Clock::time_point last = from;
        double longest = 0;
        for (const auto& [number, at] : acknowledged)
            if (at >= from && at <= to) {
                longest = std::max(longest, std::chrono::duration<double>(at - last).count());
                last = at;
            }
        return longest;
    };
    std::sort(acknowledged.begin(), acknowledged.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf("acknowledged writes: %zu; longest without service: server killed %.2f s, "
                "primary killed %.2f s\n",
                acknowledged.size(), outage(serverKilled, primaryKilled),
                outage(primaryKilled, acknowledged.back().second));

    auto db = Open();
    EXPECT_EQ(db->QueryOne("SELECT pg_is_in_recovery()::text")->at(0).Text(), "false");
    std::map<std::string, int> items;
    for (const auto& row : db->Query("SELECT H.NRSEQCAPAOPEBEM, COUNT(I.NRSEQITCAPAOPE) FROM "
                                     "CAPAOPERABEM H LEFT JOIN ITCAPAOPERABEM I ON "
                                     "I.CDEMPRESA = H.CDEMPRESA AND I.NRSEQCAPAOPEBEM = "
                                     "H.NRSEQCAPAOPEBEM WHERE H.CDEMPRESA = '01' GROUP BY 1"))
        items[row.at(0).Text()] = static_cast<int>(row.at(1).Float());
    int lost = 0, doubled = 0;
    std::set<std::string> numbers;
    for (const auto& [number, at] : acknowledged) {
        numbers.insert(number);
        const auto found = items.find(number);
        lost += found == items.end() ? 1 : 0;
        doubled += found != items.end() && found->second != 1 ? 1 : 0;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(numbers.size(), acknowledged.size());
    // Each write recorded its key once.
    EXPECT_EQ(db->QueryOne("SELECT COUNT(*) FROM CHAVEESCRITA WHERE DSCHAVEESCRITA LIKE 'load-%'")
                  ->at(0)
                  .Float(),
              static_cast<double>(acknowledged.size()));
    // A session made before the failover goes on after it.
    auto resumed = cluster_->Resume(otherToken);
    EXPECT_TRUE(resumed->Call(otherToken, kTypes).Value.IsPacket());
}

TEST_F(Cluster, TheSameOperationProcessedOnBothServersAtOnceSucceedsOnce) {
    auto db = Open();
    auto [a, tokenA] = cluster_->Client(cluster_->ServerPort(1));
    auto [b, tokenB] = cluster_->Client(cluster_->ServerPort(2));
    const plat::TCallRequest process{"SetProcessar", ProcessArgs("0000000001"), {}};
    std::string outA, outB;
    {
        // Both calls queue on the asset and are let go together.
        auto tx = db->WriteTransaction();
        db->Query(LockAsset("0000000002"));
        std::thread x(
            [&, &a = a, &tokenA = tokenA] { outA = ErrorOf([&] { a->Call(tokenA, process); }); });
        std::thread y(
            [&, &b = b, &tokenB = tokenB] { outB = ErrorOf([&] { b->Call(tokenB, process); }); });
        const auto waiting = LockWaiters(2);
        tx.Commit();
        x.join();
        y.join();
        ASSERT_EQ(std::set<std::string>(waiting.begin(), waiting.end()),
                  (std::set<std::string>{"1", "2"}));
    }
    EXPECT_EQ(int(outA.empty()) + int(outB.empty()), 1) << outA << " / " << outB;
    // The other sees the operation already processed, not a busy or broken database.
    const std::string refusal = outA + outB;
    EXPECT_TRUE(refusal.ends_with(zep::server::detail::Wording("Trans_J_Proc"))) << refusal;
    EXPECT_EQ(Situation(*db, "0000000001"), "2");
}

TEST_F(Cluster, AWriteResentAfterItsServerWasKilledIsAppliedOnce) {
    auto db = Open();
    TClient client(*cluster_);
    std::string asset;
    for (const auto& a : Assets())
        if (a != "0000000002" && asset.empty())
            asset = a;
    ASSERT_FALSE(asset.empty());
    const std::string number = WriteTransfer(client, asset, "resent-transfer");
    const plat::TCallRequest process{"SetProcessar", ProcessArgs(number), {}, "resent-1"};
    std::string out = "not run";
    {
        auto tx = db->WriteTransaction();
        db->Query(LockAsset(asset));
        std::thread x([&] { out = ErrorOf([&] { client.Call(process); }); });
        const auto waiting = LockWaiters(1);
        if (waiting.size() == 1)
            cluster_->Command("kill " + waiting.front());
        // The killed server's database connection goes with it and its transaction rolls back;
        // the lock is let go only then, so the resend is what processes the operation.
        tx.Commit();
        x.join();
        ASSERT_EQ(waiting.size(), 1u);
    }
    EXPECT_EQ(out, "");
    EXPECT_GT(client.Reconnects, 0);
    EXPECT_EQ(Situation(*db, number), "2");
    EXPECT_EQ(db->QueryOne("SELECT COUNT(*) FROM CHAVEESCRITA WHERE DSCHAVEESCRITA = 'resent-1'")
                  ->at(0)
                  .Float(),
              1);
}

} // namespace
