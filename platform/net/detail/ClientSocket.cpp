/*
 * Carries length-prefixed frames over one TCP connection, turning failures into ETransportError.
 * Connect picks an address and leaves a blocking descriptor in fd_; Send and ReceiveFrame then
 * work on it until Close or a failure. Each operation turns its timeout into one steady-clock
 * deadline, so retries and partial transfers share the same budget. ReceiveFrame fills the stash,
 * and ReceiveExact takes header and payload from there before going back to ReceiveSome for the
 * rest.
 */
#include "platform/net/detail/ClientSocket.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat::detail {
namespace {

// Steady clock, so a change of the system time neither shortens nor stretches a deadline.
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for a non-blocking connect; true when it completed.
bool WaitConnected(int fd, long long deadlineMs) {
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        // Clamped at 0 because poll() takes a negative timeout as waiting forever. After EINTR the
        // wait is recomputed from the deadline.
        const int r = ::poll(&p, 1, static_cast<int>(std::max(0LL, deadlineMs - NowMs())));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        int err = 0;
        // A failed connect also makes the socket writable; SO_ERROR tells the two apart.
        socklen_t len = sizeof err;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
}

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

TClientSocket::TClientSocket() : stash_(new char[kStashSize]) {}

TClientSocket::~TClientSocket() {
    Close();
}

void TClientSocket::Connect(const std::string& host, int port, int timeoutMs) {
    // The address loop runs only while fd_ is negative, so an earlier connection has to go first.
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
    // One deadline for all addresses: with 3000 ms, an address that uses up 2000 leaves 1000 for
    // those after it. It starts once the name is resolved.
    const long long deadline = NowMs() + timeoutMs;
    for (addrinfo* a = list; a && fd_ < 0; a = a->ai_next) {
        // Non-blocking only while connecting, so the connect timeout holds.
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r == 0 || (errno == EINPROGRESS && WaitConnected(fd, deadline))) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
    // A new socket has no kernel timeouts yet. SetTimeout never stores less than 1, so -1 makes
    // its next call reach the kernel.
    recvTimeout_ = sendTimeout_ = -1;
    // Bytes left from an earlier connection would otherwise be read as the start of a frame on
    // this one.
    stashPos_ = stashLen_ = 0;
}

void TClientSocket::Close() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Closing before throwing keeps a half-sent or half-read frame from being continued by the next
// call, which would lose the frame boundaries.
void TClientSocket::Fail(const std::string& message) {
    Close();
    throw ETransportError(message);
}

// Kernel timeouts are set only when they change, which for a small reply is never after the
// first call.
void TClientSocket::SetTimeout(int option, int ms) {
    int& current = option == SO_RCVTIMEO ? recvTimeout_ : sendTimeout_;
    ms = std::max(ms, 1); // 0 would mean no timeout at all
    if (current == ms)
        return;
    // 1500 ms becomes 1 s and 500000 µs; tv_usec has to stay below one million.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, option, &tv, sizeof tv);
    current = ms;
}

void TClientSocket::Send(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0)
        Fail(kDroppedText);
    const long long deadline = NowMs() + timeoutMs;
    SetTimeout(SO_SNDTIMEO, timeoutMs);
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a connection closed by the peer gives an error here instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            // The kernel timeout applies to each send() separately, so after a partial send it is
            // cut to what is left of the deadline.
            if (!bytes.empty())
                SetTimeout(SO_SNDTIMEO, static_cast<int>(deadline - NowMs()));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            Fail(n < 0 && WouldBlock() ? kTimeoutText : kDroppedText);
        }
        if (NowMs() >= deadline && !bytes.empty())
            Fail(kTimeoutText);
    }
}

// The first pass polls through active_ without blocking; if that finds nothing, or on later
// passes, recv() sleeps for at most the time left. Only EINTR leads to another pass. The result
// may be fewer than n bytes but is never 0, which ReceiveExact relies on to advance.
std::size_t TClientSocket::ReceiveSome(char* dst, std::size_t n, long long deadlineMs) {
    for (bool first = true;; first = false) {
        const long long left = deadlineMs - NowMs();
        if (left <= 0)
            Fail(kTimeoutText);
        ssize_t r = -1;
        const bool got = first && active_.Try([&] {
            r = ::recv(fd_, dst, n, MSG_DONTWAIT);
            // Anything but "no data yet" ends the active wait: bytes, end of stream or a real
            // error, all sorted out below.
            return r >= 0 || !WouldBlock();
        });
        if (!got) {
            SetTimeout(SO_RCVTIMEO, static_cast<int>(left));
            r = ::recv(fd_, dst, n, 0);
        }
        if (r > 0)
            return static_cast<std::size_t>(r);
        if (r == 0)
            Fail(kDroppedText);
        if (WouldBlock())
            Fail(kTimeoutText);
        if (errno != EINTR)
            Fail(kDroppedText);
    }
}

void TClientSocket::ReceiveExact(char* dst, std::size_t n, long long deadlineMs) {
    const std::size_t fromStash = std::min(n, stashLen_ - stashPos_);
    std::memcpy(dst, stash_.get() + stashPos_, fromStash);
    stashPos_ += fromStash;
    // Asks for no more than is still missing and writes straight into dst, so a large payload
    // skips the stash and bytes of a following frame are not taken.
    for (std::size_t got = fromStash; got < n;)
        got += ReceiveSome(dst + got, n - got, deadlineMs);
}

void TClientSocket::ReceiveFrame(TPayload& payload, std::size_t maxSize, int timeoutMs) {
    if (fd_ < 0)
        Fail(kDroppedText);
    const long long deadline = NowMs() + timeoutMs;
    // Refilled only when fully consumed. For a 100-byte payload that arrives together with its
    // header, this one receive is enough and both ReceiveExact calls just copy.
    if (stashPos_ == stashLen_) {
        stashPos_ = 0;
        stashLen_ = ReceiveSome(stash_.get(), kStashSize, deadline);
    }
    unsigned char header[rpc::kFrameHeaderSize];
    ReceiveExact(reinterpret_cast<char*>(header), sizeof header, deadline);
    const std::uint32_t length = ReadFrameLength(header);
    if (length == 0)
        Fail(kInvalidReplyText);
    // Checked before Prepare, so a length above the limit does not cause an allocation of that
    // size.
    if (length > maxSize)
        Fail(TooLargeText(maxSize));
    ReceiveExact(payload.Prepare(length), length, deadline);
}

} // namespace plat::detail
