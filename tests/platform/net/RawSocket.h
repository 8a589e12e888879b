#pragma once
/// Plain sockets for the network tests: a fake server that answers with chosen bytes, and a raw
/// client that sends them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plat::test {

/// An open socket, closed on destruction.
class TRawSocket {
public:
    explicit TRawSocket(int fd = -1) : fd_(fd) {}
    ~TRawSocket() { Close(); }
    TRawSocket(TRawSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    TRawSocket& operator=(TRawSocket&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }

    /// Connects to 127.0.0.1:port, from the loopback address `from` (host order) when given: a
    /// client on another machine, as the server counts addresses.
    static TRawSocket Connect(std::uint16_t port, std::uint32_t from = 0) {
        TRawSocket s(::socket(AF_INET, SOCK_STREAM, 0));
        if (from != 0) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(from);
            if (::bind(s.fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                throw std::runtime_error("bind failed");
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s.fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("connect failed");
        const int one = 1;
        ::setsockopt(s.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return s;
    }

    int Fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            done += static_cast<std::size_t>(n);
        }
    }

    /// Reads exactly n bytes; false when the peer closed first or nothing came within the
    /// timeout.
    bool Read(std::string& out, std::size_t n, int timeoutMs = 5000) {
        out.assign(n, '\0');
        std::size_t done = 0;
        while (done < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t r = ::recv(fd_, out.data() + done, n - done, 0);
            if (r <= 0)
                return false;
            done += static_cast<std::size_t>(r);
        }
        return true;
    }

    /// Reads one length-prefixed frame's payload; false when the peer closed.
    bool ReadFrame(std::string& payload, int timeoutMs = 5000) {
        std::string h;
        if (!Read(h, 4, timeoutMs))
            return false;
        const auto* u = reinterpret_cast<const unsigned char*>(h.data());
        const std::uint32_t n = (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) |
                                (std::uint32_t(u[2]) << 8) | u[3];
        return Read(payload, n, timeoutMs);
    }

    /// True when the peer has closed the connection (reads end of stream within the timeout).
    bool PeerClosed(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        return ::recv(fd_, &c, 1, 0) <= 0;
    }

private:
    int fd_;
};

/// A 4-byte big-endian length prefix.
inline std::string Prefix(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

/// A whole frame around a payload.
inline std::string Frame(const std::string& payload) {
    return Prefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

/// A listening socket on 127.0.0.1 with a free port.
class TRawListener {
public:
    TRawListener() : sock_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(sock_.Fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(sock_.Fd(), 8) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof a;
        ::getsockname(sock_.Fd(), reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }

    std::uint16_t Port() const { return port_; }
    TRawSocket Accept() { return TRawSocket(::accept(sock_.Fd(), nullptr, nullptr)); }
    void Close() { sock_.Close(); }

private:
    TRawSocket sock_;
    std::uint16_t port_ = 0;
};

} // namespace plat::test
