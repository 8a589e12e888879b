#include "platform/net/detail/ClientSocket.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>

namespace plat::detail {
namespace {

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Remaining(long long deadlineMs) {
    return static_cast<int>(std::max(0LL, deadlineMs - NowMs()));
}

// Waits for a non-blocking connect; true when it completed.
bool WaitConnected(int fd, long long deadlineMs) {
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, Remaining(deadlineMs));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        int err = 0;
        socklen_t len = sizeof err;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
}

} // namespace

void TClientSocket::Connect(const std::string& host, int port, int timeoutMs) {
    Close();
    const std::string unreachable = UnreachableText(host, port);
    if (port <= 0 || port > 65535)
        throw ETransportError(unreachable);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        throw ETransportError(unreachable);
    const long long deadline = NowMs() + timeoutMs;
    for (addrinfo* a = list; a && fd_ < 0; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r == 0 || (errno == EINPROGRESS && WaitConnected(fd, deadline))) {
            // Requests and replies are small and answered at once; waiting to coalesce them
            // would only add latency.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(list);
    if (fd_ < 0)
        throw ETransportError(unreachable);
    stash_.clear();
    stashPos_ = 0;
}

void TClientSocket::Close() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TClientSocket::Fail(const std::string& message) {
    Close();
    throw ETransportError(message);
}

void TClientSocket::WaitFor(short events, long long deadlineMs) {
    for (;;) {
        pollfd p{fd_, events, 0};
        const int r = ::poll(&p, 1, Remaining(deadlineMs));
        if (r > 0)
            return;
        if (r == 0)
            Fail(kTimeoutText);
        if (errno != EINTR)
            Fail(kDroppedText);
    }
}

void TClientSocket::Send(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0)
        Fail(kDroppedText);
    const long long deadline = NowMs() + timeoutMs;
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitFor(POLLOUT, deadline);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            Fail(kDroppedText);
        }
    }
}

void TClientSocket::ReadExact(char* dst, std::size_t n, long long deadlineMs) {
    const std::size_t fromStash = std::min(n, stash_.size() - stashPos_);
    std::memcpy(dst, stash_.data() + stashPos_, fromStash);
    stashPos_ += fromStash;
    dst += fromStash;
    n -= fromStash;
    while (n > 0) {
        WaitFor(POLLIN, deadlineMs);
        const ssize_t r = ::recv(fd_, dst, n, 0);
        if (r > 0) {
            dst += r;
            n -= static_cast<std::size_t>(r);
        } else if (r == 0) {
            Fail(kDroppedText);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Fail(kDroppedText);
        }
    }
}

void TClientSocket::ReceiveFrame(TPayload& payload, std::size_t maxSize, int timeoutMs) {
    if (fd_ < 0)
        Fail(kDroppedText);
    const long long deadline = NowMs() + timeoutMs;
    if (stashPos_ == stash_.size()) {
        // One read usually brings the whole of a small reply with its prefix.
        stash_.resize(16 * 1024);
        stashPos_ = 0;
        for (;;) {
            WaitFor(POLLIN, deadline);
            const ssize_t r = ::recv(fd_, stash_.data(), stash_.size(), 0);
            if (r > 0) {
                stash_.resize(static_cast<std::size_t>(r));
                break;
            }
            if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                stash_.clear();
                Fail(kDroppedText);
            }
        }
    }
    unsigned char header[rpc::kFrameHeaderSize];
    ReadExact(reinterpret_cast<char*>(header), sizeof header, deadline);
    const std::uint32_t length = ReadFrameLength(header);
    if (length == 0)
        Fail(kInvalidReplyText);
    if (length > maxSize)
        Fail(TooLargeText(maxSize));
    ReadExact(payload.Prepare(length), length, deadline);
}

} // namespace plat::detail
