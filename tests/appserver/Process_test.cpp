// The real zep-server binary: several processes on one database, restarts, and the wire limits.

#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "appserver/TransferModule.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "platform/net/TcpTransport.h"
#include "tests/appserver/TestServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace zeptest;
using zep::server::TProduct;

namespace {

/// A zep-server process serving a database on a free port; stopped by the destructor.
class TServerProcess {
public:
    TServerProcess(const TTestDatabase& db, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {ZEP_SERVER_BINARY, "--database", db.Url(), "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start zep-server");
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The server says where it listens once it is ready.
        FILE* f = fdopen(out[0], "r");
        char line[512];
        while (fgets(line, sizeof line, f)) {
            const std::string s(line);
            if (const auto p = s.rfind(':'); s.find("escutando em") != std::string::npos && p != std::string::npos) {
                port_ = std::stoi(s.substr(p + 1));
                break;
            }
        }
        fclose(f);
        if (port_ == 0)
            throw std::runtime_error("zep-server did not start");
    }
    ~TServerProcess() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    int Port() const { return port_; }

    /// A logged-in connection with the module open.
    std::pair<std::unique_ptr<plat::TTcpTransport>, std::string> Client() const {
        plat::TTransportSettings s;
        s.Port = port_;
        auto t = std::make_unique<plat::TTcpTransport>(s);
        t->Connect();
        std::string token = t->Login("000000000001", kTestPassword).Token;
        t->OpenModule(token, zep::server::kTransferModuleName);
        return {std::move(t), token};
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

class Processes : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        db_ = std::make_unique<TTestDatabase>(GetParam());
        auto conn = db_->Connect();
        zep::server::Migrate(*conn);
        zep::server::TDemoOptions options;
        options.AssetsFirstCompany = 5;
        options.AssetsSecondCompany = 1;
        options.Password = kTestPassword;
        zep::server::SeedDemo(*conn, options);
    }
    std::unique_ptr<TTestDatabase> db_;
};

TEST_P(Processes, TenThousandDrawsFromTwoProcessesAndARestartNeverRepeat) {
    std::set<std::string> all;
    std::size_t drawn = 0;
    auto draw = [](const TServerProcess& server, int count, std::vector<std::string>& out) {
        auto [t, token] = server.Client();
        for (int i = 0; i < count; ++i)
            out.push_back(t->Call(token, {"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}}).Value.Text());
    };
    {
        TServerProcess a(*db_, {"--number-block", "50"}), b(*db_, {"--number-block", "50"});
        std::vector<std::vector<std::string>> results(4);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(draw, std::cref(i % 2 ? a : b), 2500, std::ref(results[static_cast<std::size_t>(i)]));
        for (auto& t : threads)
            t.join();
        for (const auto& r : results) {
            all.insert(r.begin(), r.end());
            drawn += r.size();
        }
    }
    // Both processes are gone; a new one continues above everything they reserved.
    TServerProcess c(*db_, {"--number-block", "50"});
    std::vector<std::string> after;
    draw(c, 100, after);
    EXPECT_GT(after.front(), *all.rbegin());
    all.insert(after.begin(), after.end());
    drawn += after.size();
    EXPECT_EQ(drawn, 10100u);
    EXPECT_EQ(all.size(), drawn);
}

TEST_P(Processes, RefusesWrongLoginsExpiredTokensAndOversizeMessages) {
    TServerProcess server(*db_, {"--session-idle-seconds", "1", "--max-message-bytes", "100000"});
    plat::TTransportSettings s;
    s.Port = server.Port();
    plat::TTcpTransport t(s);
    t.Connect();
    EXPECT_EQ(ErrorOf([&] { t.Login("000000000001", "errada"); }), "Operador ou senha inválidos.");
    auto [other, otherToken] = server.Client();
    const plat::TCallRequest types{"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}};
    // A message above the limit is refused in Portuguese; the other clients go on.
    plat::TCallRequest huge{"SetTransContabil", {Txt(std::string(200000, 'x')), Empty(), Txt("TC")}, {2}};
    const std::string tooLarge = ErrorOf([&] { other->Call(otherToken, huge); });
    EXPECT_NE(tooLarge.find("excede o tamanho máximo"), std::string::npos) << tooLarge;
    auto [third, thirdToken] = server.Client();
    EXPECT_TRUE(third->Call(thirdToken, types).Value.IsPacket());
    // An idle second expires the session.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    try {
        third->Call(thirdToken, types);
        ADD_FAILURE() << "an expired token was accepted";
    } catch (const plat::ERemoteError& e) {
        EXPECT_EQ(e.Code(), plat::rpc::kErrSessionExpired);
    }
}

INSTANTIATE_TEST_SUITE_P(Products, Processes, BothProducts(), ProductName);

} // namespace
