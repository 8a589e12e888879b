#include "platform/net/RpcServer.h"

#include "platform/net/InProcessTransport.h"
#include "platform/net/NetConnection.h"
#include "platform/net/RemoteError.h"
#include "tests/platform/net/RawSocket.h"
#include "tests/platform/net/TestHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace plat {
namespace {

using test::Frame;
using test::Prefix;
using test::TRawSocket;

const std::string kLogin =
    R"({"jsonrpc":"2.0","id":5,"method":"session.login","params":{"operator":"ana","password":"segredo"}})";

class RpcServerTest : public ::testing::Test {
protected:
    void Start(TRpcServerSettings settings = {}) {
        server = std::make_unique<TRpcServer>(handler, settings);
        server->Start();
    }
    void SetUp() override { Start(); }

    // Sends one payload and returns the reply's payload ("" when the server closed instead).
    std::string Ask(TRawSocket& s, const std::string& bytes) {
        s.Send(bytes);
        std::string reply;
        return s.ReadFrame(reply) ? reply : std::string();
    }

    // A logged-in client of the module, as a screen has one.
    void Connect(TNetConnection& net) {
        net.SetHost("127.0.0.1");
        net.SetPort(server->Port());
        net.SetServerName(test::kModule);
        net.SetToken("tok-ana");
        net.SetConnected(true);
    }

    test::TTestHandler handler;
    std::unique_ptr<TRpcServer> server;
};

struct BadRequest {
    const char* Name;
    std::string Payload;
    std::string Reply;
};

class RpcServerBadRequest : public RpcServerTest,
                            public ::testing::WithParamInterface<BadRequest> {};

// A readable frame with a bad request gets an error reply and the connection carries on.
TEST_P(RpcServerBadRequest, ErrorReplyAndTheConnectionStaysUsable) {
    TRawSocket s = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(s, Frame(GetParam().Payload)), GetParam().Reply);
    EXPECT_NE(Ask(s, Frame(kLogin)).find(R"("token":"tok-ana")"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RpcServerBadRequest,
    ::testing::Values(
        BadRequest{
            "NotJson", "}{ garbage",
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Mensagem malformada recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "Latin1", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ol\xE1\"}",
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Mensagem malformada recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "BrokenInsideArgs",
            R"({"jsonrpc":"2.0","id":2,"method":"module.call","params":{"token":"tok-ana",)"
            R"("method":"Swap","args":[{"t":"text","v":"a"[}]}],"byref":[0]}})",
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Mensagem malformada recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "Batch", "[1,2]",
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Requisição inválida recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "NoId", R"({"jsonrpc":"2.0","method":"session.login","params":{}})",
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Requisição inválida recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "OldVersion", R"({"jsonrpc":"1.0","id":3,"method":"session.login"})",
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Requisição inválida recebida pelo servidor de aplicação."}})"},
        BadRequest{
            "UnknownMethod", R"({"jsonrpc":"2.0","id":4,"method":"module.drop","params":{}})",
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Método desconhecido no servidor de aplicação."}})"},
        BadRequest{
            "MissingParams", R"({"jsonrpc":"2.0","id":6,"method":"session.login"})",
            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Parâmetros inválidos na requisição ao servidor de aplicação."}})"},
        BadRequest{
            "ByRefOutOfRange",
            R"({"jsonrpc":"2.0","id":7,"method":"module.call","params":{"token":"tok-ana","method":"Echo","args":[{"t":"empty"}],"byref":[1]}})",
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Parâmetros inválidos na requisição ao servidor de aplicação."}})"},
        BadRequest{
            "CallBeforeOpen",
            R"({"jsonrpc":"2.0","id":8,"method":"module.call","params":{"token":"tok-ana","method":"Echo","args":[{"t":"empty"}],"byref":[]}})",
            R"({"jsonrpc":"2.0","id":8,"error":{"code":3,"message":"Módulo remoto não aberto nesta conexão."}})"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RpcServerTest, RefusedLengthIsAnsweredThenThatConnectionAloneCloses) {
    TRawSocket other = TRawSocket::Connect(server->Port());
    for (const std::uint32_t length : {std::uint32_t(64u * 1024u * 1024u + 1u), 0xFFFFFFFFu, 0u}) {
        TRawSocket s = TRawSocket::Connect(server->Port());
        const std::string reply = Ask(s, Prefix(length));
        const std::string expected =
            length == 0
                ? R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Requisição inválida recebida pelo servidor de aplicação."}})"
                : R"({"jsonrpc":"2.0","id":null,"error":{"code":4,"message":"Mensagem excede o tamanho máximo permitido (65536 bytes)."}})";
        EXPECT_EQ(reply, expected) << length;
        EXPECT_TRUE(s.PeerClosed()) << length;
    }
    EXPECT_NE(Ask(other, Frame(kLogin)).find("tok-ana"), std::string::npos);
}

// The frame timeout is for clients that stop halfway through a frame, not for slow calls: a
// frame that came in pieces and then runs longer than the timeout still gets its reply.
TEST_F(RpcServerTest, StalledFrameIsDroppedButASlowCallIsNot) {
    TRpcServerSettings settings;
    settings.FrameTimeoutMs = 150;
    Start(settings);
    TRawSocket stalled = TRawSocket::Connect(server->Port());
    stalled.Send(Prefix(100) + "{\"jsonrpc\"");
    const auto start = std::chrono::steady_clock::now();

    TRawSocket slow = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(slow, Frame(R"({"jsonrpc":"2.0","id":1,"method":"module.open","params":)"
                              R"({"token":"tok-ana","server":"Zep00700.rdmTransferContabil"}})")),
              R"({"jsonrpc":"2.0","id":1,"result":true})");
    const std::string call =
        Frame(R"({"jsonrpc":"2.0","id":2,"method":"module.call","params":{"token":"tok-ana",)"
              R"("method":"Sleep","args":[{"t":"number","v":400}],"byref":[]}})");
    slow.Send(call.substr(0, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(
        Ask(slow, call.substr(10)),
        R"({"jsonrpc":"2.0","id":2,"result":{"value":{"t":"text","v":"acordei"},"byref":{}}})");

    EXPECT_TRUE(stalled.PeerClosed(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

TEST_F(RpcServerTest, ReplyAboveTheLimitBecomesAnErrorReply) {
    TRpcServerSettings settings;
    settings.MaxMessageSize = 4096;
    Start(settings);
    TNetConnection net;
    net.SetHost("127.0.0.1");
    net.SetPort(server->Port());
    net.SetServerName(test::kModule);
    net.SetToken("tok-ana");
    try {
        net.Call("Big", {Arg(10000.0)});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrMessageTooLarge);
        EXPECT_STREQ(e.what(), "Mensagem excede o tamanho máximo permitido (4096 bytes).");
    }
    EXPECT_TRUE(net.Call("Big", {Arg(100.0)}).IsPacket()) << "the connection carries on";
}

// Voluntary context switches of every thread of this process so far.
long VoluntarySwitches() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(24));
    }
    return total;
}

// A server with no call to watch does not wake every few milliseconds (a desktop's own server
// sits idle most of the day); how its next call is still watched is in the test below.
TEST_F(RpcServerTest, AnIdleServerRests) {
    TNetConnection net;
    Connect(net);
    EXPECT_EQ(net.Call("Echo", {Arg("x")}).Text(), "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = VoluntarySwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(VoluntarySwitches() - before, 20);
}

// Workers serve connections, not the other way round: idle connections hold no worker, and a
// slow call on one connection leaves the others answering, also when it comes after a pause
// long enough for the server to rest.
TEST_F(RpcServerTest, ManyClientsAtOnceWithASlowOne) {
    TRpcServerSettings settings;
    settings.Workers = 2;
    Start(settings);
    std::vector<std::unique_ptr<TNetConnection>> idle(6);
    for (auto& n : idle) {
        n = std::make_unique<TNetConnection>();
        Connect(*n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread slow([&] {
        TNetConnection net;
        Connect(net);
        net.Call("Sleep", {Arg(1500.0)});
    });
    // The slow call must hold its worker before the others start, or they could all be done
    // before it arrives.
    auto sleeping = [&] {
        const auto m = handler.Methods();
        return std::find(m.begin(), m.end(), "Sleep") != m.end();
    };
    while (!sleeping())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < 6; ++c)
        clients.emplace_back([&, c] {
            TNetConnection net;
            Connect(net);
            for (int i = 0; i < 40; ++i) {
                const std::string text = std::to_string(c) + "/" + std::to_string(i);
                if (net.Call("Echo", {Arg(text)}).Text() != text)
                    ++wrong;
            }
        });
    for (auto& t : clients)
        t.join();
    // A few tens of milliseconds when its worker's connections are lent at once; a monitor left
    // resting would lend them only at its next look, most of a second later.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "the other clients must not wait for the slow call";
    slow.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(handler.opens, 6 + 1 + 6);
}

// One client's calls go to more than one worker (a client and a worker passing every call to
// each other alone run at half the rate), and however many clients call at once, no more calls
// run together than there are workers.
TEST_F(RpcServerTest, CallsSpreadOverTheWorkersAndNeverOutnumberThem) {
    TRpcServerSettings settings;
    settings.Workers = 3;
    Start(settings);
    {
        TNetConnection net;
        Connect(net);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(net.Call("Echo", {Arg(std::to_string(i))}).Text(), std::to_string(i));
    }
    EXPECT_GT(handler.Threads().size(), 1u);
    EXPECT_EQ(handler.mostAtOnce, 1);
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            TNetConnection net;
            Connect(net);
            for (int i = 0; i < 10; ++i)
                net.Call("Sleep", {Arg(2.0)});
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(handler.mostAtOnce, 3) << "every worker busy, and never more calls than workers";
    EXPECT_EQ(handler.Threads().size(), 3u);
}

// The application server restarted while a screen was open: the call that meets the closed
// connection fails with a message, and the next one connects to the new server.
TEST_F(RpcServerTest, AfterARestartTheNextCallReconnects) {
    const std::uint16_t port = server->Port();
    ASSERT_NE(port, 0);
    TNetConnection net;
    int connects = 0;
    net.BeforeConnect = [&](TNetConnection& c) {
        ++connects;
        c.SetHost("127.0.0.1");
        c.SetPort(port);
    };
    net.SetServerName(test::kModule);
    net.SetToken("tok-ana");
    net.SetConnected(true);
    server->Stop();
    server->Stop();
    EXPECT_EQ(server->Port(), 0);
    EXPECT_THROW(net.Call("Echo", {Arg("x")}), ETransportError);
    EXPECT_FALSE(net.Connected());

    TRpcServerSettings settings;
    settings.Port = port;
    Start(settings);
    EXPECT_EQ(net.Call("Echo", {Arg("de novo")}).Text(), "de novo");
    EXPECT_EQ(connects, 3) << "the failed call tried to connect once more before it gave up";
}

// The handler hears who logs in (so it can slow down guessing from one address) and who leaves.
TEST_F(RpcServerTest, LoginSeesTheClientsAddressAndLogoutReachesTheHandler) {
    TTransportSettings settings;
    settings.Port = server->Port();
    EXPECT_EQ(LoginToServer(settings, "ana", "segredo").Token, "tok-ana");
    LogoutFromServer(settings, "tok-ana");
    EXPECT_EQ(handler.Peers(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(handler.Logouts(), std::vector<std::string>{"tok-ana"});
    settings.Port = 1; // nobody there: the session is left to expire, and nothing is thrown
    LogoutFromServer(settings, "tok-ana");
}

TEST(RpcServer, PortInUseIsAnOperatorError) {
    test::TTestHandler handler;
    TRpcServer first(handler);
    first.Start();
    TRpcServerSettings settings;
    settings.Port = first.Port();
    TRpcServer second(handler, settings);
    EXPECT_THROW(second.Start(), EOperatorError);
}

} // namespace
} // namespace plat
