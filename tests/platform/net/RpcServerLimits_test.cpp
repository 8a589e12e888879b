// What a hostile client can make the server hold: frames before a login, connections, buffered
// bytes, replies it never reads, memory left behind by large messages.

#include "platform/net/RpcServer.h"

#include "tests/platform/net/RawSocket.h"
#include "tests/platform/net/TestHandler.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; its header is not always installed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <chrono>
#include <malloc.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;
using test::Frame;
using test::Prefix;
using test::TRawSocket;

const std::string kOpen = R"({"jsonrpc":"2.0","id":1,"method":"module.open","params":)"
                          R"({"token":"tok-ana","server":"Zep00700.rdmTransferContabil"}})";

const std::string kOpenBia = R"({"jsonrpc":"2.0","id":1,"method":"module.open","params":)"
                             R"({"token":"tok-bia","server":"Zep00700.rdmTransferContabil"}})";

std::string CallAs(const std::string& token, const std::string& method, const std::string& args) {
    return R"({"jsonrpc":"2.0","id":2,"method":"module.call","params":{"token":")" + token +
           R"(","method":")" + method + R"(","args":[)" + args + R"(],"byref":[]}})";
}

std::string Call(const std::string& method, const std::string& args) {
    return CallAs("tok-ana", method, args);
}

std::string Refusal(int code, const std::string& text) {
    return R"({"jsonrpc":"2.0","id":null,"error":{"code":)" + std::to_string(code) +
           R"(,"message":")" + text + R"("}})";
}

// Bytes the process has allocated and not freed. Under the address sanitizer freed memory waits
// in its quarantine, so the resident size would say nothing there.
long long LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

/// A server in a process of its own, so its memory is measured apart from its clients'.
class TServerProcess {
public:
    explicit TServerProcess(TRpcServerSettings settings) {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            test::TTestHandler handler;
            TRpcServer server(handler, settings);
            server.Start();
            const std::uint16_t port = server.Port();
            [[maybe_unused]] auto w = ::write(toParent[1], &port, sizeof port);
            // Answers each byte from the parent with its live heap, until the parent closes.
            char c;
            while (::read(toChild[0], &c, 1) == 1) {
                const long long live = LiveHeapBytes();
                [[maybe_unused]] auto n = ::write(toParent[1], &live, sizeof live);
            }
            server.Stop();
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        stop_ = toChild[1];
        answers_ = toParent[0];
        if (::read(answers_, &port_, sizeof port_) != sizeof port_)
            throw std::runtime_error("server process did not start");
    }
    ~TServerProcess() {
        ::close(stop_);
        ::close(answers_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::uint16_t Port() const { return port_; }
    /// The server's live heap, in MiB.
    long long HeapMiB() {
        long long live = 0;
        if (::write(stop_, "m", 1) != 1 || ::read(answers_, &live, sizeof live) != sizeof live)
            throw std::runtime_error("server process gone");
        return live / (1024 * 1024);
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int answers_ = -1;
    std::uint16_t port_ = 0;
};

class RpcServerLimits : public ::testing::Test {
protected:
    void Start(TRpcServerSettings settings = {}) {
        server = std::make_unique<TRpcServer>(handler, settings);
        server->Start();
    }

    std::string Ask(TRawSocket& s, const std::string& bytes, int timeoutMs = 5000) {
        s.Send(bytes);
        std::string reply;
        return s.ReadFrame(reply, timeoutMs) ? reply : std::string();
    }

    TRawSocket LoggedIn() { return LoggedIn(server->Port()); }
    TRawSocket LoggedIn(std::uint16_t port) {
        TRawSocket s = TRawSocket::Connect(port);
        EXPECT_EQ(Ask(s, Frame(kOpen)), R"({"jsonrpc":"2.0","id":1,"result":true})");
        return s;
    }

    test::TTestHandler handler;
    std::unique_ptr<TRpcServer> server;
};

TEST_F(RpcServerLimits, BeforeALoginOnlySmallFramesAreAccepted) {
    Start();
    TRawSocket anonymous = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(anonymous, Prefix(64 * 1024 + 1)),
              Refusal(4, "Mensagem excede o tamanho máximo permitido (65536 bytes)."));
    EXPECT_TRUE(anonymous.PeerClosed());

    TRawSocket s = LoggedIn();
    const std::string text(200 * 1024, 'a');
    EXPECT_NE(Ask(s, Frame(Call("Echo", R"({"t":"text","v":")" + text + "\"}"))).find(text),
              std::string::npos);
}

TEST_F(RpcServerLimits, AConnectionThatDoesNotLogInIsClosed) {
    TRpcServerSettings settings;
    settings.LoginTimeoutMs = 200;
    Start(settings);
    TRawSocket anonymous = TRawSocket::Connect(server->Port());
    TRawSocket s = LoggedIn();
    const auto start = Clock::now();
    EXPECT_TRUE(anonymous.PeerClosed(3000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(Ask(s, Frame(Call("Echo", R"({"t":"text","v":"ainda aqui"})"))).find("ainda aqui"),
              std::string::npos);
}

TEST_F(RpcServerLimits, AConnectionAboveTheLimitIsToldAndClosed) {
    TRpcServerSettings settings;
    settings.MaxConnections = 3;
    Start(settings);
    std::vector<TRawSocket> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(LoggedIn());
    TRawSocket extra = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(extra, Frame(kOpen)),
              Refusal(1, "Servidor de aplicação com o número máximo de conexões; tente "
                         "novamente em instantes."));
    EXPECT_TRUE(extra.PeerClosed());

    held.pop_back();
    // The server sees the close on its own time.
    std::string answer;
    for (int i = 0; i < 100 && answer.empty(); ++i) {
        TRawSocket again = TRawSocket::Connect(server->Port());
        answer = Ask(again, Frame(kOpen));
        if (answer.find("result") == std::string::npos) {
            answer.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_EQ(answer, R"({"jsonrpc":"2.0","id":1,"result":true})");
}

// Half-sent frames reserve what they announce, so many of them cannot add up past the bound; a
// frame being decoded holds what its decoding takes.
TEST_F(RpcServerLimits, BytesOfUnfinishedFramesAreBoundedAcrossConnections) {
    TRpcServerSettings settings;
    settings.MaxBufferedBytes = 1536 * 1024;
    Start(settings);
    auto echo = [](std::size_t kib) {
        return Frame(Call("Echo", R"({"t":"text","v":")" + std::string(kib * 1024, 'b') + "\"}"));
    };
    const std::string call = echo(700), larger = echo(900);
    TRawSocket first = LoggedIn();
    TRawSocket second = LoggedIn();
    first.Send(call.substr(0, 100 * 1024));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Ask(second, larger.substr(0, 100 * 1024)),
              Refusal(1, "Servidor de aplicação sem memória livre para a mensagem; tente novamente "
                         "em instantes."));
    EXPECT_TRUE(second.PeerClosed());
    EXPECT_NE(Ask(first, call.substr(100 * 1024)).find(std::string(700 * 1024, 'b')),
              std::string::npos);

    // Served and given back: the budget is whole again.
    TRawSocket third = LoggedIn();
    EXPECT_NE(Ask(third, call).find(std::string(700 * 1024, 'b')), std::string::npos);
}

// One operator's large frames and connections take no more than its share: another operator's
// calls, large and small, are all served meanwhile.
TEST_F(RpcServerLimits, OneOperatorCannotTakeTheSharedBudgets) {
    TRpcServerSettings settings;
    settings.MaxBufferedBytes = 16 * 1024 * 1024;
    // An operator's share: the larger of a quarter of the bound and one decoded message, 4 MiB.
    settings.MaxDecodedSize = 4 * 1024 * 1024;
    settings.MaxConnectionsPerOperator = 6;
    Start(settings);
    auto echo = [](const std::string& token, std::size_t bytes) {
        return Frame(
            CallAs(token, "Echo", R"({"t":"text","v":")" + std::string(bytes, 'b') + R"("})"));
    };
    // Ana holds partial 3 MiB frames on as many connections as she may open.
    const std::string large = echo("tok-ana", 3 * 1024 * 1024);
    std::vector<TRawSocket> ana;
    int held = 0;
    for (int i = 0; i < 6; ++i) {
        ana.push_back(LoggedIn());
        ana.back().Send(large.substr(0, 64 * 1024));
        std::string reply;
        if (!ana.back().ReadFrame(reply, 300))
            ++held;
        else
            EXPECT_EQ(reply, Refusal(1, "Servidor de aplicação sem memória livre para a mensagem; "
                                        "tente novamente em instantes."));
    }
    EXPECT_EQ(held, 1);
    // Bia's calls, large and small, are all served meanwhile.
    TRawSocket bia = TRawSocket::Connect(server->Port());
    ASSERT_EQ(Ask(bia, Frame(kOpenBia)), R"({"jsonrpc":"2.0","id":1,"result":true})");
    int served = 0;
    for (int i = 0; i < 10; ++i)
        served += Ask(bia, echo("tok-bia", 2)).find("bb") != std::string::npos;
    served += Ask(bia, echo("tok-bia", 1536 * 1024)).find(std::string(1536 * 1024, 'b')) !=
              std::string::npos;
    EXPECT_EQ(served, 11);
    // Nor can she take every place: a seventh connection of hers is refused, one of Bia's is not.
    std::vector<TRawSocket> places;
    for (int i = 0; i < 5; ++i)
        places.push_back(LoggedIn());
    TRawSocket seventh = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(seventh, Frame(kOpen)),
              Refusal(1, "Servidor de aplicação com o número máximo de conexões; tente novamente "
                         "em instantes."));
    TRawSocket another = TRawSocket::Connect(server->Port());
    EXPECT_EQ(Ask(another, Frame(kOpenBia)), R"({"jsonrpc":"2.0","id":1,"result":true})");
}

// Connections that never log in have a pool of their own, and a flood of them gives way: logins
// that come after it are served, and a logged-in connection goes on being served.
TEST_F(RpcServerLimits, AFloodOfConnectionsThatNeverLogInLeavesRoomForLogins) {
    TRpcServerSettings settings;
    settings.MaxConnections = 60;
    settings.MaxAnonymousConnections = 50;
    Start(settings);
    TRawSocket working = LoggedIn();
    std::vector<TRawSocket> flood;
    for (int i = 0; i < 300; ++i)
        flood.push_back(TRawSocket::Connect(server->Port()));
    int logins = 0, calls = 0;
    for (int i = 0; i < 20; ++i) {
        TRawSocket s = TRawSocket::Connect(server->Port());
        logins += Ask(s, Frame(kOpen)) == R"({"jsonrpc":"2.0","id":1,"result":true})";
        calls += Ask(working, Frame(Call("Echo", R"({"t":"text","v":"ok"})"))).find(R"("ok")") !=
                 std::string::npos;
    }
    EXPECT_EQ(logins, 20);
    EXPECT_EQ(calls, 20);
    // The flood was closed from its oldest, down to the pool's size.
    int open = 0;
    for (auto& s : flood)
        open += !s.PeerClosed(10);
    EXPECT_LE(open, 50);
}

// Behind a balancer speaking the PROXY protocol, the client's address is the one the header names,
// read before anything else; a LOCAL header keeps the balancer's, and a connection without a
// header is closed unanswered.
TEST_F(RpcServerLimits, ThePeerIsTheAddressTheProxyHeaderNames) {
    TRpcServerSettings settings;
    settings.ProxyProtocol = true;
    Start(settings);
    const std::string login = Frame(
        R"({"jsonrpc":"2.0","id":1,"method":"session.login","params":{"operator":"ana","password":"segredo"}})");
    auto header = [](unsigned char family, const std::string& addresses) {
        std::string h(rpc::kProxyLocalHeader, rpc::kProxyLocalHeaderSize);
        h[12] = family ? 0x21 : 0x20;
        h[13] = static_cast<char>(family);
        h[15] = static_cast<char>(addresses.size());
        return h + addresses;
    };
    // 192.0.2.9:5000 -> 10.0.0.1:7070, and an IPv6 source.
    const std::string v4 =
        header(0x11, std::string("\xC0\x00\x02\x09\x0A\x00\x00\x01\x13\x88\x1B\x9E", 12));
    std::string six(36, '\0');
    six[0] = '\x20';
    six[1] = '\x01';
    six[2] = '\x0d';
    six[3] = '\xb8';
    six[15] = 1;
    const std::string v6 = header(0x21, six);
    for (const std::string& h : {v4, v6, header(0, "")}) {
        TRawSocket s = TRawSocket::Connect(server->Port());
        s.Send(h + login); // in one piece: the header must not take the frame's bytes
        EXPECT_NE(Ask(s, ""), "");
    }
    EXPECT_EQ(handler.Peers(), (std::vector<std::string>{"192.0.2.9", "2001:db8::1", "127.0.0.1"}));
    TRawSocket bare = TRawSocket::Connect(server->Port());
    bare.Send(login);
    EXPECT_TRUE(bare.PeerClosed());
    EXPECT_EQ(handler.Peers().size(), 3u);
}

// Clients that never read their replies hold no worker: the one worker goes on serving, and each
// of them is closed once its reply has waited longer than the frame timeout.
TEST_F(RpcServerLimits, ClientsThatDoNotReadHoldNoWorker) {
    TRpcServerSettings settings;
    settings.Workers = 1;
    settings.FrameTimeoutMs = 400;
    Start(settings);
    constexpr std::size_t kReply = 16 * 1024 * 1024;
    std::vector<TRawSocket> deaf;
    for (int i = 0; i < 4; ++i) {
        deaf.push_back(LoggedIn());
        deaf.back().Send(
            Frame(Call("Big", R"({"t":"number","v":)" + std::to_string(kReply) + "}")));
    }
    TRawSocket good = LoggedIn();
    const auto start = Clock::now();
    EXPECT_NE(Ask(good, Frame(Call("Echo", R"({"t":"text","v":"rápido"})"))).find("rápido"),
              std::string::npos);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));

    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    for (auto& s : deaf) {
        std::size_t got = 0;
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(s.Fd(), buf, sizeof buf, 0)) > 0)
            got += static_cast<std::size_t>(n);
        EXPECT_LT(got, kReply) << "dropped before its reply went out";
    }
}

TEST_F(RpcServerLimits, AnErrorReplyNeverEchoesTheRequest) {
    Start();
    TRawSocket s = TRawSocket::Connect(server->Port());
    const std::string method(60 * 1024, 'm');
    EXPECT_EQ(
        Ask(s, Frame(R"({"jsonrpc":"2.0","id":4,"method":")" + method + R"(","params":{}})")),
        R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Método desconhecido no servidor de aplicação."}})");
}

// A frame is weighed by what decoding it would take, not by its bytes alone: a compact array of
// numbers or nulls is refused with a clear message, a text of the same length is served, and the
// connection goes on either way.
TEST_F(RpcServerLimits, AFrameIsRefusedByItsDecodedSize) {
    TRpcServerSettings settings;
    settings.MaxDecodedSize = 8 * 1024 * 1024;
    Start(settings);
    const std::size_t bytes = 2 * 1024 * 1024;
    auto repeated = [&](const std::string& item) {
        std::string out;
        while (out.size() < bytes)
            out += item;
        return out;
    };
    struct Case {
        const char* name;
        std::string args;
        bool refused;
    };
    const std::string text =
        std::string(R"({"t":"text","v":")") + std::string(bytes, 'x') + R"("})";
    const Case cases[] = {
        {"numbers", repeated("1,") + text, true},
        {"nulls", repeated("null,") + text, true},
        {"text", text, false},
    };
    TRawSocket s = LoggedIn();
    for (const Case& c : cases) {
        const std::string reply = Ask(s, Frame(Call("Echo", c.args)));
        if (c.refused)
            EXPECT_EQ(reply, Refusal(rpc::kErrMessageTooLarge,
                                     "Mensagem com valores demais: decodificada excederia o "
                                     "máximo permitido (8388608 bytes)."))
                << c.name;
        else
            EXPECT_NE(reply.find(std::string(bytes, 'x')), std::string::npos) << c.name;
        EXPECT_NE(Ask(s, Frame(Call("Echo", R"({"t":"text","v":"ok"})"))).find(R"("ok")"),
                  std::string::npos)
            << c.name;
    }
}

// Large messages served on every worker at once leave no large buffers behind once idle.
TEST_F(RpcServerLimits, MemoryOfLargeMessagesIsGivenBack) {
    TRpcServerSettings settings;
    settings.Workers = 4;
    TServerProcess process(settings);
    // Many small values: the parsers' working memory grows with the values, not the bytes.
    std::string args;
    for (int i = 0; i < 300000; ++i)
        args += std::string(i ? "," : "") + R"({"t":"number","v":)" + std::to_string(i) + "}";
    const std::string call = Frame(Call("Echo", args));
    ASSERT_GT(call.size(), 5u * 1024 * 1024);
    TRawSocket warm = LoggedIn(process.Port());
    const long long before = process.HeapMiB();
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i)
        clients.emplace_back([&] {
            TRawSocket s = LoggedIn(process.Port());
            EXPECT_FALSE(Ask(s, call, 20000).empty());
        });
    for (auto& t : clients)
        t.join();
    // The last worker may still be giving its memory back when its client has the reply.
    long long after = process.HeapMiB();
    for (int i = 0; i < 50 && after - before >= 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = process.HeapMiB();
    }
    EXPECT_LT(after - before, 4) << "live heap MiB before: " << before;
}

} // namespace
} // namespace plat
