// Several zep-server processes on one PostgreSQL behind HAProxy, with a streaming standby: the
// set scripts/cluster starts.

#include "appserver/Admin.h"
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

using namespace zeptest;

namespace {

const plat::TCallRequest kDraw{"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}};
const plat::TCallRequest kTypes{"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}};
const char* const kDatabaseDown = "O banco de dados do servidor de aplicação está inacessível.";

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

        explicit TClient(const TCluster& c) : Cluster(c) { std::tie(T, Token) = Cluster.Client(); }
        plat::TRemoteValue Call(const plat::TCallRequest& request) {
            for (int attempt = 0;; ++attempt) {
                try {
                    if (!T)
                        T = Cluster.Resume(Token);
                    return T->Call(Token, request).Value;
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

} // namespace
