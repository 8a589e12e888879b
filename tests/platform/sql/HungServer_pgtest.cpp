// A PostgreSQL server that stops answering (frozen, or a network that swallows packets) must
// not hold a caller past its deadline.

#include "platform/sql/Connection.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Binds to port 0 on the loopback address, so the kernel picks a free port and parallel runs
// cannot clash; getsockname then reads back the number chosen, which reaches the caller through
// `port` in host byte order. The socket is already listening on return, so a client can connect
// before anyone calls accept. The caller owns the descriptor and closes it.
int ListenLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0)
        throw std::runtime_error("listen failed");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

/// Forwards loopback connections to the test server until frozen; frozen, it accepts and holds
/// connections but passes nothing either way, as a stopped server process would.
class TFreezingProxy {
public:
    // The listener is opened before the thread starts, so Accept() finds a valid descriptor and
    // Port() is final once construction ends.
    explicit TFreezingProxy(std::uint16_t target) : target_(target) {
        listener_ = ListenLoopback(port_);
        accepter_ = std::thread([this] { Accept(); });
    }
    // The order matters: stop_ tells the loops to end, shutdown wakes the thread blocked in
    // accept, and accepter_ is joined before the pumps so that none can be added behind the loop
    // that joins them.
    ~TFreezingProxy() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        accepter_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : pumps_)
            t.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    // One way only. Sockets stay open and unread bytes wait in the kernel, so the client sees
    // silence rather than an error.
    void Freeze() { frozen_ = true; }

private:
    // Gives each client its own connection to the target and its own pump thread. frozen_ is not
    // consulted here, so a client that reconnects during a freeze is still accepted and then hears
    // nothing.
    void Accept() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0 || stop_)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(target_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            std::lock_guard lock(mutex_);
            pumps_.emplace_back([this, client, server] { Pump(client, server); });
        }
    }
    // Serves both directions of one connection on one thread. It owns both descriptors and closes
    // the pair on leaving, so the end of one side ends the other.
    void Pump(int a, int b) {
        char buf[16384];
        while (!stop_) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            // The 50 ms limit lets an idle pump notice stop_ or frozen_ without traffic; while
            // frozen it skips poll and looks again every 20 ms.
            if (frozen_ || ::poll(p, 2, 50) <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(frozen_ ? 20 : 0));
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (!p[i].revents)
                    continue;
                const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                // Zero from recv is an orderly close and a negative value an error. MSG_NOSIGNAL
                // turns a write to a closed peer into a failed send instead of a SIGPIPE that
                // would kill the test process.
                if (n <= 0 ||
                    ::send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    ::close(a);
                    ::close(b);
                    return;
                }
            }
        }
        ::close(a);
        ::close(b);
    }

    std::uint16_t target_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false}, frozen_{false};
    std::thread accepter_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

// Reads the digits after the first "port=": stoi stops at the next space, so "port=5433 dbname=x"
// gives 5433. Without the key it falls back to PostgreSQL's default port.
std::uint16_t PortOf(const std::string& conninfo) {
    const auto at = conninfo.find("port=");
    return at == std::string::npos ? 5432
                                   : static_cast<std::uint16_t>(std::stoi(conninfo.substr(at + 5)));
}

TEST(PostgreSQLHung, AStatementOnAFrozenServerEndsAtItsDeadline) {
    ZEP_REQUIRE_PG();
    TFreezingProxy proxy(PortOf(zeptest::PgConnString()));
    auto db = OpenPostgreSQL(zeptest::PgConnString() +
                             " host=127.0.0.1 port=" + std::to_string(proxy.Port()));
    // Proves that the proxy passes traffic, so the failures below come from the freeze.
    EXPECT_EQ(db->Query("SELECT 1 AS UM").Rows.at(0).at(0), TValue(1));
    proxy.Freeze();
    for (bool inTransaction : {false, true}) {
        const auto start = Clock::now();
        db->SetDeadline(start + std::chrono::milliseconds(300));
        try {
            if (inTransaction)
                db->Begin();
            db->Query("SELECT 1 AS UM");
            FAIL() << "a frozen server answered";
        } catch (const ESqlError& e) {
            // Out of time, or (once the hung connection was closed) unable to connect again.
            EXPECT_TRUE(e.Kind() == TSqlErrorKind::Timeout || e.Kind() == TSqlErrorKind::Connection)
                << e.what();
        }
        // Runs outside the try and before the deadline is lifted, so a rollback that throws fails
        // the test and one that hangs counts against the 4 seconds.
        db->Rollback();
        db->SetDeadline(std::nullopt);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));
    }
}

// The kernel completes the TCP handshake, so the wait is for a reply to the startup message. No
// connection object exists yet to carry a deadline, so OpenPostgreSQL has to give up by itself.
TEST(PostgreSQLHung, ConnectingToAServerThatNeverAnswersGivesUp) {
    std::uint16_t port = 0;
    const int silent = ListenLoopback(port); // accepts into its backlog, never answers
    const auto start = Clock::now();
    EXPECT_THROW(OpenPostgreSQL("host=127.0.0.1 dbname=x port=" + std::to_string(port)), ESqlError);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(9));
    ::close(silent);
}

} // namespace
} // namespace plat
