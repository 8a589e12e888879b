// Several zep-server processes on one PostgreSQL behind HAProxy, with a streaming standby: the
// set scripts/cluster starts.

#include "appserver/Admin.h"
#include "appserver/Database.h"
#include "appserver/detail/Wordings.h"
#include "platform/net/RemoteError.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/Cluster.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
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
// Processing operation 1 (a transfer of asset 2) locks the asset row first.
constexpr const char* kLockAsset2 = "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                                    "CDBEMATIVO = '0000000002' FOR UPDATE";

class Cluster : public testing::Test {
protected:
    void SetUp() override { ZEP_REQUIRE_PG(); }
    void Start(int servers = 2) {
        cluster_ = std::make_unique<TCluster>(ZEP_CLUSTER_SCRIPT, ZEP_SERVER_BINARY, servers,
                                              kTestPassword);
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
            Retry([&] {
                std::tie(T, Token) = Cluster.Client();
                return 0;
            });
        }
        plat::TRemoteValue Call(const plat::TCallRequest& request) {
            return Retry([&] {
                if (!T)
                    T = Cluster.Resume(Token);
                return T->Call(Token, request).Value;
            });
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

    std::unique_ptr<zep::server::TDatabase> Open() const {
        return zep::server::TDatabase::Open(zep::server::ParseDatabase(cluster_->Database()));
    }
    std::string Situation(zep::server::TDatabase& db, const std::string& number) const {
        return db
            .QueryOne("SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                      "NRSEQCAPAOPEBEM = ?",
                      {plat::TValue(number)})
            ->at(0)
            .Text();
    }
    /// The servers (their numbers) whose calls wait for a row lock, once `count` of them do;
    /// each server names its database connections after itself.
    std::vector<std::string> LockWaiters(std::size_t count) const {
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

    std::unique_ptr<TCluster> cluster_;
};

TEST_F(Cluster, ALoginOnOneServerHoldsOnTheOtherAndALogoutEndsItOnBoth) {
    Start();
    auto [first, token] = cluster_->Client(cluster_->ServerPort(1));
    auto second = cluster_->Resume(token, cluster_->ServerPort(2));
    EXPECT_TRUE(second->Call(token, kTypes).Value.IsPacket());
    EXPECT_TRUE(first->Call(token, kTypes).Value.IsPacket());
    second->Logout(token);
    // Any hold of sessions in a process's memory must give way within about a second.
    std::string refused;
    for (int i = 0; i < 15 && refused.empty(); ++i) {
        refused = ErrorOf([&] { first->Call(token, kTypes); });
        if (refused.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(refused, "Sessão expirada ou inválida. Entre novamente no sistema.");
}

TEST_F(Cluster, EightClientsThroughTheBalancerDrawNoNumberTwice) {
    Start();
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
    Start();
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
    for (int i = 0; i < 50 && !down; ++i) {
        std::ifstream log(cluster_->Folder() + "/haproxy.log");
        const std::string text((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
        down = text.find("servers/s1 is DOWN") != std::string::npos;
        if (!down)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(down);
    // The survivor serves new logins alone.
    auto [t, token] = cluster_->Client();
    EXPECT_TRUE(t->Call(token, kTypes).Value.IsPacket());
}

TEST_F(Cluster, AcknowledgedWritesSurviveThePromotionOfTheStandby) {
    Start();
    TClient client(*cluster_);
    std::set<std::string> before;
    for (int i = 0; i < 300; ++i)
        before.insert(client.Call(kDraw).Text());
    // Another login is a write of its own: its session must survive too.
    auto [other, otherToken] = cluster_->Client();
    other.reset();

    cluster_->Command("stop-primary");
    // The servers are up but their database is not: the operator hears which.
    EXPECT_EQ(ErrorOf([&] { client.Call(kDraw); }), kDatabaseDown);

    const std::string primary = cluster_->Database();
    cluster_->Command("promote");
    ASSERT_NE(cluster_->Database(), primary);
    auto promoted = zep::server::TDatabase::Open(zep::server::ParseDatabase(cluster_->Database()));
    EXPECT_EQ(promoted->QueryOne("SELECT pg_is_in_recovery()::text")->at(0).Text(), "false");
    std::vector<std::string> after;
    for (int i = 0; i < 300; ++i)
        after.push_back(client.Call(kDraw).Text());
    EXPECT_GT(after.front(), *before.rbegin());
    std::set<std::string> all = before;
    all.insert(after.begin(), after.end());
    EXPECT_EQ(all.size(), before.size() + after.size());
    auto resumed = cluster_->Resume(otherToken);
    EXPECT_TRUE(resumed->Call(otherToken, kTypes).Value.IsPacket());
}

TEST_F(Cluster, TheSameOperationProcessedOnBothServersAtOnceSucceedsOnce) {
    Start();
    auto db = Open();
    auto [a, tokenA] = cluster_->Client(cluster_->ServerPort(1));
    auto [b, tokenB] = cluster_->Client(cluster_->ServerPort(2));
    const plat::TCallRequest process{"SetProcessar", ProcessArgs("0000000001"), {}};
    std::string outA, outB;
    {
        // Both calls queue on the asset and are let go together.
        auto tx = db->WriteTransaction();
        db->Query(kLockAsset2);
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
    Start();
    auto db = Open();
    TClient client(*cluster_);
    const plat::TCallRequest process{"SetProcessar", ProcessArgs("0000000001"), {}, "k-1"};
    std::string out = "not run";
    {
        auto tx = db->WriteTransaction();
        db->Query(kLockAsset2);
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
    EXPECT_EQ(Situation(*db, "0000000001"), "2");
    EXPECT_EQ(db->QueryOne("SELECT COUNT(*) FROM CHAVEESCRITA")->at(0).Float(), 1);
}

} // namespace
