// Sessions that end when they should, guessing that gets slower, and logs that keep no secrets.

#include "tests/appserver/TestServer.h"

#include "appserver/Passwords.h"
#include "appserver/TransferModule.h"
#include "appserver/detail/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "platform/net/RpcServer.h"
#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zeptest;
using zep::server::TProduct;

namespace {

const char* const kOperator = "000000000001";

class SessionSecurity : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
    }
    void TearDown() override { zep::server::detail::SetLogEnabled(false); }

    // The code of the error a call with this token raises; 0 when it succeeds.
    static int CallCode(TModuleClient& c, const std::string& token) {
        try {
            c.Transport().Call(token, {"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}});
        } catch (const plat::ERemoteError& e) {
            return e.Code();
        }
        return 0;
    }

    std::unique_ptr<TModuleClient> client_;
};

// Another server on the same database, as a second process would be, refuses too once the
// session it read last is older than its recheck bound; the server that ended it refuses at once.
TEST_P(SessionSecurity, LogoutANewPasswordAndDisablingEndTheSessionsOnEveryServer) {
    zep::server::TServerSettings quick;
    quick.SessionRecheckMs = 200;
    TModuleClient one(*client_, quick), other(*client_, quick);
    auto afterTheBound = [](TModuleClient& c, const std::string& token) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return CallCode(c, token);
    };
    auto& t = one.Transport();
    const std::string token = t.Login(kOperator, kTestPassword).Token;
    ASSERT_EQ(CallCode(other, token), 0);
    t.Logout(token);
    EXPECT_EQ(CallCode(one, token), plat::rpc::kErrSessionExpired);
    EXPECT_EQ(afterTheBound(other, token), plat::rpc::kErrSessionExpired);
    EXPECT_NO_THROW(t.Logout(token)) << "a session already over is no error";

    const std::string before = t.Login(kOperator, kTestPassword).Token;
    ASSERT_EQ(CallCode(other, before), 0);
    zep::server::SetOperatorPassword(client_->Db(), kOperator, "outra-senha");
    EXPECT_EQ(afterTheBound(one, before), plat::rpc::kErrSessionExpired);
    EXPECT_EQ(CallCode(other, before), plat::rpc::kErrSessionExpired);

    const std::string last = t.Login(kOperator, "outra-senha").Token;
    ASSERT_EQ(CallCode(other, last), 0);
    zep::server::DisableOperator(client_->Db(), kOperator);
    EXPECT_EQ(afterTheBound(other, last), plat::rpc::kErrSessionExpired);
    EXPECT_EQ(ErrorOf([&] { t.Login(kOperator, "outra-senha"); }), "Operador ou senha inválidos.");
}

// Within the bound a session read a moment ago is answered from memory, without the database.
TEST_P(SessionSecurity, ASessionReadAMomentAgoCostsNoReadWithinTheBound) {
    zep::server::TServerSettings holding;
    holding.SessionRecheckMs = 600000;
    TModuleClient held(*client_, holding);
    auto& t = client_->Transport();
    const std::string token = t.Login(kOperator, kTestPassword).Token;
    ASSERT_EQ(CallCode(held, token), 0);
    t.Logout(token);
    EXPECT_EQ(CallCode(held, token), 0) << "read a moment ago: not read again";
    EXPECT_EQ(CallCode(*client_, token), plat::rpc::kErrSessionExpired);
}

TEST_P(SessionSecurity, RepeatedFailuresWaitLongerBeforeThePasswordIsTried) {
    zep::server::TServerSettings settings;
    settings.LoginThrottle.FreeFailures = 3;
    settings.LoginThrottle.FirstDelayMs = 300;
    TModuleClient c(*client_, settings);
    auto& server = c.Server();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ErrorOf([&] { server.Login(kOperator, "errada", "192.0.2.1"); }),
                  "Operador ou senha inválidos.");
    // Even the right password waits now, from any address.
    const std::string waiting = ErrorOf([&] { server.Login(kOperator, kTestPassword, "other"); });
    EXPECT_EQ(waiting.rfind("Muitas tentativas de entrada sem sucesso; aguarde ", 0), 0u)
        << waiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_FALSE(server.Login(kOperator, kTestPassword, "other").Token.empty());

    // Guessing over many operators from one address is slowed there, not elsewhere.
    const std::string peer = "192.0.2.7";
    for (const char* op : {"000000000002", "000000000003", "999999999999"})
        EXPECT_EQ(ErrorOf([&] { server.Login(op, "errada", peer); }),
                  "Operador ou senha inválidos.");
    EXPECT_NE(
        ErrorOf([&] { server.Login(kOperator, kTestPassword, peer); }).find("Muitas tentativas"),
        std::string::npos);
    EXPECT_FALSE(server.Login(kOperator, kTestPassword, "198.51.100.1").Token.empty());
}

// Behind a balancer every client has the balancer's address: one operator's failures must not
// slow another's login, while the failing operator still waits, however its code was spelt.
TEST_P(SessionSecurity, BehindABalancerFailuresCountByOperatorOnly) {
    zep::server::TServerSettings settings;
    settings.LoginThrottle.FreeFailures = 3;
    settings.LoginThrottle.FirstDelayMs = 60000;
    settings.LoginThrottle.CountByAddress = false;
    TModuleClient c(*client_, settings);
    auto& server = c.Server();
    const std::string balancer = "127.0.0.1";
    for (const char* op :
         {"000000000002", "000000000003", "999999999999", "999999999999", "999999999999"})
        ErrorOf([&] { server.Login(op, "errada", balancer); });
    EXPECT_FALSE(server.Login(kOperator, kTestPassword, balancer).Token.empty());
    EXPECT_NE(ErrorOf([&] {
                  server.Login("999999999999", "errada", balancer);
              }).find("Muitas tentativas"),
              std::string::npos);

    // Spellings the login pads to one operator share its count.
    for (const char* typed : {"1", " 01", "1\t"})
        EXPECT_EQ(ErrorOf([&] { server.Login(typed, "errada", balancer); }),
                  "Operador ou senha inválidos.");
    EXPECT_NE(ErrorOf([&] {
                  server.Login(kOperator, kTestPassword, balancer);
              }).find("Muitas tentativas"),
              std::string::npos);
}

TEST_P(SessionSecurity, TheLogKeepsNoTypedSecretAndNoHugeValue) {
    zep::server::detail::SetLogEnabled(true);
    testing::internal::CaptureStderr();
    const std::string typed = "minha-senha-secreta";
    ErrorOf([&] { client_->Server().Login(typed, "x", ""); });
    const std::string huge(100000, 'M');
    ErrorOf([&] { client_->Call(huge, {}); });
    zep::server::detail::SetLogEnabled(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find(typed), std::string::npos) << log;
    EXPECT_NE(log.find("\"mi***(19)\""), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(zep::server::detail::kMaxLogValue + 1, 'M')), std::string::npos);
    EXPECT_LT(log.size(), 4000u);
}

INSTANTIATE_TEST_SUITE_P(Products, SessionSecurity, BothProducts(), ProductName);

// Logins arriving together at a server of four workers wait for the hashing threads rather than
// being refused, and while they wait the workers still serve calls.
TEST_P(SessionSecurity, SimultaneousLoginsOverTheWireAllSucceed) {
    TModuleClient c(*client_, zep::server::TServerSettings{});
    plat::TRpcServer rpc(c.Server());
    rpc.Start();
    constexpr int kLogins = 12;
    std::atomic<int> ok{0};
    std::vector<std::string> errors(kLogins);
    std::vector<std::thread> logins;
    for (int i = 0; i < kLogins; ++i)
        logins.emplace_back([&, i] {
            plat::TTransportSettings to;
            to.Port = rpc.Port();
            plat::TTcpTransport t(to);
            errors[i] = ErrorOf([&] {
                t.Connect();
                if (!t.Login(kOperator, kTestPassword).Token.empty())
                    ++ok;
            });
        });
    // A logged-in call meanwhile is answered without waiting for the logins.
    plat::TTransportSettings to;
    to.Port = rpc.Port();
    plat::TTcpTransport caller(to);
    caller.Connect();
    caller.OpenModule(c.Token(), std::string(zep::kServerName));
    EXPECT_EQ(ErrorOf([&] {
                  caller.Call(c.Token(), {"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}});
              }),
              "");
    for (auto& t : logins)
        t.join();
    EXPECT_EQ(ok, kLogins);
    for (const auto& e : errors)
        EXPECT_EQ(e, "");
}

// Past what the threads can clear within the deadline, a login is refused at once.
TEST(PasswordPool, ALoginBeyondItsDepthIsRefusedAtOnce) {
    // A deadline shorter than one password check: the queue holds no more than what runs.
    zep::server::TPasswordPool pool(2, 20);
    ASSERT_EQ(pool.Threads(), 2);
    ASSERT_EQ(pool.Depth(), 2u);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> ended{0};
    auto hold = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        ++ended;
    };
    pool.Submit(hold, [&] { ++ended; });
    pool.Submit(hold, [&] { ++ended; });
    EXPECT_THROW(pool.Submit([] {}, [] {}), zep::server::EPasswordPoolBusy);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    while (ended < 2)
        std::this_thread::yield();
    // Free again, the pool takes the next login.
    std::atomic<bool> done{false};
    EXPECT_NO_THROW(pool.Submit([&] { done = true; }, [&] { done = true; }));
    while (!done)
        std::this_thread::yield();
}

} // namespace
