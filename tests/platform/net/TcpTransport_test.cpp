/*
 * Exercises the client side of the RPC link over real loopback sockets, from two directions. The
 * fixture-based tests run TNetConnection against a live TRpcServer whose calls end in
 * TTestHandler, so a value travels through encoding, framing, a worker and back, and the handler's
 * counters show how often a module was opened. The bad-reply tests put a raw socket in the
 * server's place, since a real server would not send such bytes, and drive TTcpTransport directly.
 * Two exception types split the outcomes: ERemoteError carries an error the server reported,
 * ETransportError means no usable reply came.
 */
#include "platform/net/TcpTransport.h"

#include "platform/data/Format.h"
#include "platform/net/NetConnection.h"
#include "platform/net/RemoteError.h"
#include "platform/net/RpcServer.h"
#include "tests/platform/net/RawSocket.h"
#include "tests/platform/net/TestHandler.h"
#include "tests/support/ThreadCpu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace plat {
namespace {

class TcpTest : public ::testing::Test {
protected:
    // The server must be started before its port is read, because the port the client dials comes
    // from the running server. With SetThrowException(true) a failed SetConnected throws, which
    // the refusal test relies on.
    void SetUp() override {
        server.Start();
        net.SetHost("127.0.0.1");
        net.SetPort(server.Port());
        net.SetServerName(test::kModule);
        net.SetThrowException(true);
    }

    // Declaration order matters: the server keeps using the handler, so the handler is built first
    // and destroyed last, and the client goes away before both.
    test::TTestHandler handler;
    TRpcServer server{handler, TRpcServerSettings{}};
    TNetConnection net;
};

TEST_F(TcpTest, LoginOpenAndCallsWithByReferenceArguments) {
    TTransportSettings where;
    where.Host = "127.0.0.1";
    where.Port = server.Port();
    const TLoginReply login = LoginToServer(where, "ana", "segredo");
    EXPECT_EQ(login.Operator, "ana");
    net.SetToken(login.Token);
    net.SetConnected(true);
    ASSERT_TRUE(net.Connected());

    const TDateTime d = TDateTime::Encode(2026, 3, 1);
    EXPECT_EQ(net.Call("Echo", {Arg(d)}).Date(), d);
    std::string stTipoOper = "TC", stbemativo = "0000000001";
    // The by-reference positions are 0 and 2. For 0 the handler sends back argument 1, "R"; for 2
    // it would need argument 3, which does not exist, so the reply has no entry for it.
    EXPECT_EQ(net.Call("Swap", {Ref(stTipoOper), Arg("R"), Ref(stbemativo)}).Text(), "feito");
    EXPECT_EQ(stTipoOper, "R");
    EXPECT_EQ(stbemativo, "0000000001") << "no argument after it, so the server left it alone";
    EXPECT_EQ(handler.Methods(), (std::vector<std::string>{"Echo", "Swap"}));
    // Both calls ran on the module opened by SetConnected; a second open would mean the connection
    // had been silently replaced.
    EXPECT_EQ(handler.opens, 1);
}

// Large messages arrive over many reads on both sides; each must come out whole.
TEST_F(TcpTest, LargeMessagesCrossIntact) {
    net.SetToken("tok-ana");
    for (const std::size_t n : {std::size_t(70000), std::size_t(3u << 20)}) {
        std::string text(n, ' ');
        // The alphabet repeats every 26 bytes, which does not divide any power of two, so swapped
        // or repeated blocks of such a size would break the pattern even if the total length came
        // out right.
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(net.Call("Echo", {Arg(text)}).Text(), text) << n;
    }
}

TEST_F(TcpTest, ErrorRepliesCarryTheServersCodeAndMessage) {
    net.SetToken("tok-ana");
    struct Case {
        const char* Method;
        int Code;
        // A std::string rather than a pointer, so that EXPECT_EQ with what() compares the text and
        // not two addresses.
        std::string Message;
    };
    const Case cases[] = {
        {"Fail", rpc::kErrServer, "Empresa não cadastrada."},
        {"Boom", rpc::kErrServer, "Erro interno do servidor de aplicação: vetor fora dos limites"},
        {"Nope", rpc::kErrServer, "Método desconhecido: Nope."},
    };
    for (const Case& c : cases) {
        try {
            // The same argument goes to every method, but only Fail uses it, as its message. Boom
            // throws a plain std::runtime_error, so its expected text has a prefix that the
            // handler did not write.
            net.Call(c.Method, {Arg("Empresa não cadastrada.")});
            ADD_FAILURE() << c.Method << " must fail";
        } catch (const ERemoteError& e) {
            EXPECT_EQ(e.Code(), c.Code) << c.Method;
            EXPECT_EQ(e.what(), c.Message) << c.Method;
        }
        EXPECT_TRUE(net.Connected()) << "an error reply keeps the connection";
    }
    EXPECT_EQ(handler.opens, 1);
}

TEST_F(TcpTest, WrongServerNameOrTokenIsRefusedAtConnect) {
    // The handler checks the token before the module name, so each half of this test gets just one
    // of them wrong; with both wrong only the expired session would be reported.
    net.SetToken("tok-ana");
    net.SetServerName("Zep00700.rdmOutro");
    try {
        net.SetConnected(true);
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrModuleRefused);
        EXPECT_STREQ(e.what(), "Módulo remoto desconhecido: Zep00700.rdmOutro.");
    }
    net.SetServerName(test::kModule);
    net.SetToken("tok-velho");
    try {
        net.SetConnected(true);
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrSessionExpired);
    }
    EXPECT_FALSE(net.Connected());
}

TEST_F(TcpTest, TimeoutIsReportedPromptlyAndTheNextCallReconnects) {
    net.SetToken("tok-ana");
    net.SetReadTimeoutMs(200);
    const auto start = std::chrono::steady_clock::now();
    try {
        net.Call("Sleep", {Arg(1500.0)});
        FAIL();
    } catch (const ETransportError& e) {
        EXPECT_STREQ(e.what(), "Tempo esgotado aguardando resposta do servidor de aplicação.");
    }
    // Two waits of 200 ms, the first try and the resend, take about 400 ms, still well short of
    // the 1500 ms the handler sleeps.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.Call("Echo", {Arg("de volta")}).Text(), "de volta");
    // One open for the first try, one for the resend and one for Echo.
    EXPECT_EQ(handler.opens, 3) << "the timed-out call was resent once on a new connection";
}

// A reply is looked for without sleeping only briefly: a slow one is waited for asleep.
TEST_F(TcpTest, ASlowReplyIsAwaitedAsleep) {
    net.SetToken("tok-ana");
    // Connecting beforehand keeps its cost out of the measurement. Polling through the 400 ms wait
    // would use about that much processor time, far above the 100 ms allowed.
    net.SetConnected(true);
    const auto before = zeptest::ThreadCpuTime();
    net.Call("Sleep", {Arg(400.0)});
    EXPECT_LT(zeptest::ThreadCpuTime() - before, std::chrono::milliseconds(100));
}

TEST(TcpTransport, UnreachableServerNamesHostAndPort) {
    std::uint16_t port;
    {
        // The listener lives only for this block, which yields a port number that nobody is
        // listening on afterwards.
        test::TRawListener closed;
        port = closed.Port();
    }
    TNetConnection net;
    net.SetHost("127.0.0.1");
    net.SetPort(port);
    net.SetThrowException(false);
    net.SetConnected(true);
    const std::string expected =
        "Servidor de aplicação inacessível (127.0.0.1:" + std::to_string(port) + ").";
    EXPECT_EQ(net.LastConnectError(), expected);
    try {
        // SetThrowException(false) silences SetConnected only: Call has no other way to report the
        // failure, so it still throws, with the same text.
        net.Call("GetItBem", {});
        FAIL();
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.what(), expected);
    }
}

struct BadReply {
    const char* Name;
    // Raw bytes, length prefix included, so a case can announce a length that does not match what
    // follows.
    std::string Bytes; // what the fake server sends after reading the request; then it closes
    std::string Message;
};

class TcpBadReply : public ::testing::TestWithParam<BadReply> {};

// Whatever the server sends, the client ends the call with a message and closes the connection;
// it neither crashes nor waits for bytes that will not come.
TEST_P(TcpBadReply, RefusedWithAMessage) {
    test::TRawListener listener;
    std::thread fake([&] {
        // One connection is accepted and no more, which suffices because the transport is used
        // without TNetConnection and its resend. The request is read first, as closing a socket
        // with unread data can reset the connection and lose the reply. Leaving the lambda closes
        // the socket.
        test::TRawSocket s = listener.Accept();
        std::string request;
        if (s.ReadFrame(request))
            s.Send(GetParam().Bytes);
    });
    TTransportSettings settings;
    settings.Port = listener.Port();
    // Longer than the 1500 ms bound checked below, so a client that merely waited for its timeout
    // would fail the test.
    settings.ReadTimeoutMs = 2000;
    settings.MaxMessageSize = 1024;
    TTcpTransport t(settings);
    t.Connect();
    TCallRequest request{"GetItBem", {TRemoteValue::FromText("01")}, {}};
    const auto start = std::chrono::steady_clock::now();
    try {
        t.Call("tok", request);
        ADD_FAILURE() << "the reply must be refused";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.what(), GetParam().Message);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(t.IsOpen());
    fake.join();
}

const char* const kInvalid = "Resposta inválida do servidor de aplicação.";

// HalfFrame announces 50 bytes and delivers 10. Oversize is one byte above the 1024 limit and
// sends no body, so the length alone must cause the refusal; a client that went on to read would
// report an interrupted connection instead. BadDate is valid JSON with an impossible day, 30
// February, and RefNotAsked returns argument 0 although the request lists no by-reference
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Replies, TcpBadReply,
    ::testing::Values(
        BadReply{"Closed", "", "Conexão com o servidor de aplicação interrompida."},
        BadReply{"HalfFrame", test::Prefix(50) + "{\"jsonrpc\"",
                 "Conexão com o servidor de aplicação interrompida."},
        BadReply{"Oversize", test::Prefix(1025),
                 "Mensagem excede o tamanho máximo permitido (1024 bytes)."},
        BadReply{"HugeLength", test::Prefix(0xFFFFFFFFu),
                 "Mensagem excede o tamanho máximo permitido (1024 bytes)."},
        BadReply{"ZeroLength", test::Prefix(0), kInvalid},
        BadReply{"NotJson", test::Frame("not json at all"), kInvalid},
        BadReply{"Truncated", test::Frame(R"({"jsonrpc":"2.0","id":1,"result":{"value":)"),
                 kInvalid},
        BadReply{"BrokenAfterId", test::Frame(R"({"jsonrpc":"2.0","id":1,"erroarsdtaa."}})"),
                 kInvalid},
        BadReply{"BrokenInsidePacket",
                 test::Frame(R"({"jsonrpc":"2.0","id":1,"result":{"value":{"t":"packet",)"
                             R"("v":{if"elds":[]}},"byref":{}}})"),
                 kInvalid},
        BadReply{"WrongId",
                 test::Frame(R"({"jsonrpc":"2.0","id":9,"result":{"value":{"t":"empty"}}})"),
                 kInvalid},
        BadReply{"UnknownKind",
                 test::Frame(R"({"jsonrpc":"2.0","id":1,"result":{"value":{"t":"blob"}}})"),
                 kInvalid},
        BadReply{"BadDate",
                 test::Frame(R"({"jsonrpc":"2.0","id":1,"result":{"value":)"
                             R"({"t":"date","v":"2026-02-30T00:00:00"}}})"),
                 kInvalid},
        BadReply{"RefNotAsked",
                 test::Frame(R"({"jsonrpc":"2.0","id":1,"result":{"value":{"t":"empty"},)"
                             R"("byref":{"0":{"t":"text","v":"x"}}}})"),
                 kInvalid}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server that cannot parse a request cannot know its id and answers with null. The client must
// accept that for an error and pass on the code and message, not reject it as a reply with the
// wrong id.
TEST(TcpTransport, ErrorReplyWithNullIdStillReachesTheCaller) {
    test::TRawListener listener;
    std::thread fake([&] {
        test::TRawSocket s = listener.Accept();
        std::string request;
        s.ReadFrame(request);
        s.Send(test::Frame(
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Mensagem malformada."}})"));
        // Keeps the socket open until the client closes, so the error reply is judged on a live
        // connection.
        s.PeerClosed();
    });
    TTransportSettings settings;
    settings.Port = listener.Port();
    TTcpTransport t(settings);
    t.Connect();
    try {
        t.Call("tok", {"GetItBem", {}, {}});
        ADD_FAILURE();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrParse);
        EXPECT_STREQ(e.what(), "Mensagem malformada.");
    }
    // Has to come before the join, because the fake server is waiting for this close.
    t.Close();
    fake.join();
}

} // namespace
} // namespace plat
