#pragma once
/// A loopback proxy in front of the test PostgreSQL server that can freeze (pass nothing, as a
/// stopped server process) or go down (refuse connections), for tests of database outages.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace plat::test {

inline int ListenLoopback(std::uint16_t& port) {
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
    explicit TFreezingProxy(std::uint16_t target) : target_(target) {
        listener_ = ListenLoopback(port_);
        accepter_ = std::thread([this] { Accept(); });
    }
    ~TFreezingProxy() {
        stop_ = true;
        if (listener_ >= 0)
            ::shutdown(listener_, SHUT_RDWR);
        accepter_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : pumps_)
            t.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    void Freeze() { frozen_ = true; }
    /// Closes every connection and stops listening, as a server that went down: connecting is
    /// refused from then on.
    void Sever() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        listener_ = -1;
    }

private:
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
    void Pump(int a, int b) {
        char buf[16384];
        while (!stop_) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (frozen_ || ::poll(p, 2, 50) <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(frozen_ ? 20 : 0));
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (!p[i].revents)
                    continue;
                const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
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
    // Atomic: Sever() closes it from the test's thread while the accepting thread reads it.
    std::atomic<int> listener_{-1};
    std::atomic<bool> stop_{false}, frozen_{false};
    std::thread accepter_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

inline std::uint16_t PortOf(const std::string& conninfo) {
    const auto at = conninfo.find("port=");
    return at == std::string::npos ? 5432
                                   : static_cast<std::uint16_t>(std::stoi(conninfo.substr(at + 5)));
}

} // namespace plat::test
