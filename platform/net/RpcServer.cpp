#include "platform/net/RpcServer.h"

#include "platform/net/detail/Dispatcher.h"
#include "platform/net/detail/Texts.h"
#include "platform/net/detail/Wire.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

// Bytes read from a socket at once.
constexpr std::size_t kReadChunk = 64 * 1024;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One client connection. It is registered with EPOLLONESHOT, so exactly one worker owns it
// from the moment it becomes readable until it is armed again: its state needs no lock.
struct TConnection {
    explicit TConnection(int fd) : Fd(fd) {}

    int Fd;
    detail::TConnectionState State;
    unsigned char Header[rpc::kFrameHeaderSize] = {};
    std::size_t HeaderGot = 0;
    detail::TPayload Payload;
    /// The payload's length as announced, and the bytes of it received so far. Payload grows
    /// towards Expected as bytes arrive, so a prefix alone cannot make the server reserve the
    /// maximum message size for every connection that sends one.
    std::size_t Expected = 0;
    std::size_t PayloadGot = 0;
    /// When the frame now half-read began (0: none); read by the reaper.
    std::atomic<long long> FrameStart{0};
    /// Released before the connection is armed again and acquired by the worker that receives
    /// its next event, so that worker sees what the previous one wrote. The kernel orders the
    /// two already; this says so in terms the memory model (and a race detector) can follow.
    std::atomic<int> HandOff{0};

    bool InPayload() const { return HeaderGot == rpc::kFrameHeaderSize; }
};

} // namespace

// Workers share one epoll set and each waits in it: the worker woken by a readable connection
// reads the request, runs the handler and writes the reply itself, so a call never changes
// threads on its way through the server, and a slow call holds one worker while the others go on
// serving every other connection. Idle connections hold no thread.
struct TRpcServer::TImpl {
    TImpl(IRpcHandler& handler, TRpcServerSettings settings)
        : Settings(std::move(settings)), Dispatcher(handler, Settings.MaxMessageSize) {}

    void Run();
    void AcceptAll();
    // Reads what the connection has, serving every complete frame; false when it must close.
    bool ReadFrom(TConnection& c);
    bool Feed(TConnection& c, const char* data, std::size_t n);
    bool Serve(TConnection& c);
    static void MakeRoom(TConnection& c, std::size_t n);
    bool SendAll(int fd, const std::string& bytes);
    void Arm(TConnection& c) const;
    void Drop(TConnection* c);
    void Reap();

    TRpcServerSettings Settings;
    detail::TDispatcher Dispatcher;
    int Epoll = -1;
    int Listener = -1;
    int Wake = -1; // eventfd, readable once Stop was asked
    std::uint16_t Port = 0;
    std::vector<std::thread> Workers;
    std::thread Reaper;
    std::mutex Mutex; // guards Connections and Stopping
    std::condition_variable StopAsked;
    bool Stopping = false;
    std::map<TConnection*, std::unique_ptr<TConnection>> Connections;
};

namespace {
// Distinct addresses that tag the listener's and the stop event's epoll entries.
char gListenerTag, gWakeTag;
} // namespace

void TRpcServer::TImpl::Arm(TConnection& c) const {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.ptr = &c;
    const int fd = c.Fd;
    // Once armed, another worker may own (and even free) the connection.
    c.HandOff.fetch_add(1, std::memory_order_release);
    ::epoll_ctl(Epoll, EPOLL_CTL_MOD, fd, &ev);
}

void TRpcServer::TImpl::Drop(TConnection* c) {
    std::unique_ptr<TConnection> owned;
    {
        std::lock_guard lock(Mutex);
        auto it = Connections.find(c);
        if (it == Connections.end())
            return;
        owned = std::move(it->second);
        Connections.erase(it);
        // Closed under the lock, so the reaper never touches a descriptor number reused since.
        ::epoll_ctl(Epoll, EPOLL_CTL_DEL, c->Fd, nullptr);
        ::close(c->Fd);
    }
}

void TRpcServer::TImpl::AcceptAll() {
    for (;;) {
        const int fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // let some close
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<TConnection>(fd);
        TConnection* raw = c.get();
        std::lock_guard lock(Mutex);
        if (Stopping) {
            ::close(fd);
            break;
        }
        Connections.emplace(raw, std::move(c));
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        ev.data.ptr = raw;
        ::epoll_ctl(Epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLONESHOT;
    ev.data.ptr = &gListenerTag;
    ::epoll_ctl(Epoll, EPOLL_CTL_MOD, Listener, &ev);
}

bool TRpcServer::TImpl::SendAll(int fd, const std::string& bytes) {
    // A client that does not read its reply may hold this worker for one frame timeout at most.
    const long long deadline = NowMs() + Settings.FrameTimeoutMs;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const long long left = deadline - NowMs();
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Makes room for `n` more payload bytes, doubling so a large payload is copied few times.
void TRpcServer::TImpl::MakeRoom(TConnection& c, std::size_t n) {
    const std::size_t need = c.PayloadGot + n;
    if (need > c.Payload.Size())
        c.Payload.Grow(std::min(c.Expected, std::max(need, 2 * c.Payload.Size())));
}

bool TRpcServer::TImpl::Serve(TConnection& c) {
    // The frame is complete: a handler that runs long must not be taken for a stalled client.
    c.FrameStart = 0;
    const std::string reply = Dispatcher.Handle(c.Payload, c.State);
    c.HeaderGot = 0;
    c.PayloadGot = 0;
    return SendAll(c.Fd, reply);
}

bool TRpcServer::TImpl::Feed(TConnection& c, const char* data, std::size_t n) {
    while (n > 0) {
        if (!c.InPayload()) {
            if (c.HeaderGot == 0)
                c.FrameStart = NowMs();
            const std::size_t take = std::min(n, rpc::kFrameHeaderSize - c.HeaderGot);
            std::memcpy(c.Header + c.HeaderGot, data, take);
            c.HeaderGot += take;
            data += take;
            n -= take;
            if (!c.InPayload())
                continue;
            const std::uint32_t length = detail::ReadFrameLength(c.Header);
            const std::size_t max = Dispatcher.MaxMessageSize();
            if (length == 0 || length > max) {
                // The stream cannot be resynchronised after a refused length: answer, then close.
                SendAll(c.Fd, length == 0
                                  ? detail::EncodeError(std::nullopt, rpc::kErrInvalidRequest,
                                                        detail::kInvalidRequestText)
                                  : detail::EncodeError(std::nullopt, rpc::kErrMessageTooLarge,
                                                        detail::TooLargeText(max)));
                return false;
            }
            c.Expected = length;
            c.Payload.Prepare(std::min<std::size_t>(length, kReadChunk));
            c.PayloadGot = 0;
        }
        const std::size_t take = std::min(n, c.Expected - c.PayloadGot);
        MakeRoom(c, take);
        std::memcpy(c.Payload.Data() + c.PayloadGot, data, take);
        c.PayloadGot += take;
        data += take;
        n -= take;
        if (c.PayloadGot == c.Expected && !Serve(c))
            return false;
    }
    return true;
}

bool TRpcServer::TImpl::ReadFrom(TConnection& c) {
    thread_local std::unique_ptr<char[]> scratch(new char[kReadChunk]);
    for (;;) {
        char* dst = scratch.get();
        std::size_t room = kReadChunk;
        // The rest of a large payload goes straight to its place.
        const bool direct = c.InPayload() && c.Expected - c.PayloadGot > kReadChunk;
        if (direct) {
            MakeRoom(c, kReadChunk);
            dst = c.Payload.Data() + c.PayloadGot;
            room = c.Payload.Size() - c.PayloadGot;
        }
        const ssize_t r = ::recv(c.Fd, dst, room, 0);
        if (r == 0)
            return false;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        const auto n = static_cast<std::size_t>(r);
        if (direct) {
            c.PayloadGot += n;
            if (c.PayloadGot == c.Expected && !Serve(c))
                return false;
        } else if (!Feed(c, dst, n)) {
            return false;
        }
        // A short read drained the socket; the level-triggered re-arm reports anything newer.
        if (n < room)
            return true;
    }
}

void TRpcServer::TImpl::Run() {
    for (;;) {
        epoll_event ev;
        const int n = ::epoll_wait(Epoll, &ev, 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || ev.data.ptr == &gWakeTag)
            return;
        if (ev.data.ptr == &gListenerTag) {
            AcceptAll();
            continue;
        }
        auto* c = static_cast<TConnection*>(ev.data.ptr);
        c->HandOff.load(std::memory_order_acquire);
        bool keep = !(ev.events & (EPOLLERR | EPOLLHUP)) || (ev.events & EPOLLIN);
        try {
            keep = keep && ReadFrom(*c);
        } catch (...) {
            // Dispatch answers every fault of a request; what is left (memory exhausted) ends
            // this connection only.
            keep = false;
        }
        if (!keep) {
            Drop(c);
            continue;
        }
        Arm(*c);
    }
}

// Shuts down connections that have held a half-read frame longer than the frame timeout; the
// worker that then sees the end of the stream closes them.
void TRpcServer::TImpl::Reap() {
    const int step = std::clamp(Settings.FrameTimeoutMs / 4, 10, 1000);
    std::unique_lock lock(Mutex);
    while (
        !StopAsked.wait_for(lock, std::chrono::milliseconds(step), [this] { return Stopping; })) {
        const long long now = NowMs();
        for (auto& [raw, c] : Connections) {
            const long long start = c->FrameStart;
            if (start != 0 && now - start > Settings.FrameTimeoutMs)
                ::shutdown(c->Fd, SHUT_RDWR);
        }
    }
}

TRpcServer::TRpcServer(IRpcHandler& handler, TRpcServerSettings settings)
    : impl_(std::make_unique<TImpl>(handler, std::move(settings))) {}

TRpcServer::~TRpcServer() {
    Stop();
}

void TRpcServer::Start() {
    auto& m = *impl_;
    if (m.Epoll >= 0)
        return;
    const auto& s = m.Settings;
    const std::string where = s.Address + ":" + std::to_string(s.Port);
    auto fail = [&](const std::string& why) {
        if (m.Listener >= 0)
            ::close(m.Listener);
        m.Listener = -1;
        throw EOperatorError("Não foi possível escutar em " + where + " (" + why + ").");
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* list = nullptr;
    if (const int e =
            ::getaddrinfo(s.Address.c_str(), std::to_string(s.Port).c_str(), &hints, &list))
        fail(::gai_strerror(e));
    m.Listener = ::socket(list->ai_family, list->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          list->ai_protocol);
    const int one = 1;
    const bool ok = m.Listener >= 0 &&
                    ::setsockopt(m.Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(m.Listener, list->ai_addr, list->ai_addrlen) == 0 &&
                    ::listen(m.Listener, SOMAXCONN) == 0;
    const int err = errno;
    ::freeaddrinfo(list);
    if (!ok)
        fail(std::strerror(err));
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(m.Listener, reinterpret_cast<sockaddr*>(&bound), &len);
    m.Port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    m.Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m.Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLONESHOT;
    ev.data.ptr = &gListenerTag;
    ::epoll_ctl(m.Epoll, EPOLL_CTL_ADD, m.Listener, &ev);
    // Level-triggered and never read: once written, every worker sees it and leaves.
    ev.events = EPOLLIN;
    ev.data.ptr = &gWakeTag;
    ::epoll_ctl(m.Epoll, EPOLL_CTL_ADD, m.Wake, &ev);
    m.Stopping = false;
    for (int i = 0; i < std::max(1, s.Workers); ++i)
        m.Workers.emplace_back([&m] { m.Run(); });
    m.Reaper = std::thread([&m] { m.Reap(); });
}

void TRpcServer::Stop() {
    auto& m = *impl_;
    if (m.Epoll < 0)
        return;
    {
        std::lock_guard lock(m.Mutex);
        m.Stopping = true;
    }
    m.StopAsked.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m.Wake, &one, sizeof one);
    // Running requests finish first: a worker leaves only from epoll_wait.
    for (auto& t : m.Workers)
        t.join();
    m.Workers.clear();
    m.Reaper.join();
    for (auto& [raw, c] : m.Connections)
        ::close(c->Fd);
    m.Connections.clear();
    ::close(m.Listener);
    ::close(m.Wake);
    ::close(m.Epoll);
    m.Listener = m.Wake = m.Epoll = -1;
    m.Port = 0;
}

std::uint16_t TRpcServer::Port() const {
    return impl_->Port;
}

} // namespace plat
