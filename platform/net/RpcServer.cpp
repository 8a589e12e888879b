#include "platform/net/RpcServer.h"

#include "platform/net/detail/Dispatcher.h"
#include "platform/net/detail/Texts.h"
#include "platform/net/detail/Wire.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace plat {
namespace {

// Bytes read from a socket at once.
constexpr std::size_t kReadChunk = 64 * 1024;
// After a message above this size the C library is asked to give freed memory back: it would
// otherwise keep the pages of a large request in the arena of the worker that served it.
constexpr std::size_t kTrimAbove = 1024 * 1024;
// A call running this long has its worker's connections lent to an idle worker, so they do not
// wait behind it; the monitor looks this often.
constexpr int kLendAfterMs = 5;
// After this long without a call the monitor rests: it looks only as often as stalled
// connections need, and the next call wakes it.
constexpr int kRestAfterMs = 100;
// While the server serves one call at a time, every this many calls a worker passes the
// connection on to the next worker: enough that no worker pairs off with one client, and the
// moves' registrations cost little.
constexpr unsigned kPassOnEvery = 4;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One worker's epoll set: the connections waiting for that worker, the listener and the stop
// event. While its worker runs a long call the set is lent to an idle worker, nested in that
// worker's own set.
struct TSet {
    int Fd = -1;
    /// Its place in the server's list.
    std::size_t Index = 0;
    /// When this set's worker began the call it is running (0: none).
    std::atomic<long long> CallStart{0};
    /// The set it is lent to, -1 when none. Changed under the server's mutex.
    std::atomic<int> LentTo{-1};
    /// Connections registered in this set.
    std::atomic<int> Connections{0};
    /// Connections its worker armed while no other call ran; touched by that worker only.
    unsigned AloneArms = 0;
    /// Calls its worker began, for the monitor to tell an idle server.
    std::atomic<unsigned> Calls{0};
};

// Tags a nested set's epoll entry: connections are aligned, so their low bit is 0.
std::uint64_t SetTag(TSet* s) {
    return reinterpret_cast<std::uintptr_t>(s) | 1u;
}

thread_local TSet* tOwnSet = nullptr;

constexpr int kParked = 1, kReady = 2, kLeft = 4;

// What one operator, or one client address, holds across its connections. Bytes are reserved
// without the server's lock; the counts change under it.
struct TAccount {
    std::atomic<std::size_t> Bytes{0};
    /// Logged-in connections of an operator; connections before login of an address.
    int Connections = 0;
    /// Connections that point to it; the account goes with the last.
    int Users = 0;
};

// One client connection. It is registered with EPOLLONESHOT, so exactly one worker owns it
// from the moment it becomes readable (or writable) until it is armed again: its state needs no
// lock. The atomics are the ones the reaper reads.
struct TConnection {
    TConnection(int fd, long long now) : Fd(fd), OpenedAt(now) {}

    int Fd;
    /// The set it is registered in. Changed only by the worker that owns the connection, as it
    /// arms it.
    TSet* Home = nullptr;
    detail::TConnectionState State;
    unsigned char Header[rpc::kFrameHeaderSize] = {};
    std::size_t HeaderGot = 0;
    detail::TPayload Payload;
    /// The payload's length as announced, and the bytes of it received so far. Payload grows
    /// towards Expected as bytes arrive, so a prefix alone cannot make the server allocate the
    /// maximum message size for every connection that sends one.
    std::size_t Expected = 0;
    std::size_t PayloadGot = 0;
    /// Bytes of the server's buffer budget this connection holds (its frame, its reply).
    std::size_t Reserved = 0;
    /// A reply the client has not taken yet, and how much of it went out. While it waits the
    /// connection is not read: one request at a time.
    std::string Out;
    std::size_t OutDone = 0;
    /// Bytes read past the request whose reply is waiting; served once it went out.
    std::string Unread;
    const long long OpenedAt;
    /// When the frame now half-read began, and when the waiting reply was first refused by the
    /// socket (0: none).
    std::atomic<long long> FrameStart{0};
    std::atomic<long long> WriteStart{0};
    std::atomic<bool> LoggedIn{false};
    /// The operator it is charged to once logged in, and its address's account (none when the
    /// server does not count by address). Changed under the server's lock, with nothing reserved.
    TAccount* Operator = nullptr;
    std::string OperatorName;
    TAccount* Address = nullptr;
    /// Shut down to make room for a new connection in the pool before login.
    std::atomic<bool> Evicted{false};
    /// Closed once its waiting reply (a refusal) went out.
    bool CloseAfterReply = false;
    /// The balancer's PROXY header still to be read, and what came of it so far.
    bool AwaitingProxy = false;
    std::string Proxy;
    /// Released before the connection is armed again and acquired by the worker that receives
    /// its next event, so that worker sees what the previous one wrote. The kernel orders the
    /// two already; this says so in terms the memory model (and a race detector) can follow.
    std::atomic<int> HandOff{0};
    /// A login begun on the handler's threads: the connection is neither read nor armed until
    /// its reply came and the worker that began it has left it (kParked | kReady | kLeft); the
    /// later of the two sends the reply on.
    std::atomic<int> Park{0};
    std::string LoginReply;

    bool InPayload() const { return HeaderGot == rpc::kFrameHeaderSize; }
    bool Parked() const { return Park.load(std::memory_order_acquire) != 0; }
    bool Writing() const { return !Out.empty(); }
};

// Sends what the socket takes now without waiting; the bytes sent, or -1 when the connection
// failed.
long long SendSome(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else if (!(n < 0 && errno == EINTR))
            return -1;
    }
    return static_cast<long long>(done);
}

} // namespace

// Each worker waits in its own epoll set, and a connection is given at accept to the set with
// fewest: workers sharing one set would queue on its kernel lock for every event and re-arm.
// While the server serves one call at a time, a connection is passed on to the next worker's
// set now and then (see WaitIn); under load it stays where it is unless its set holds more than
// its share.
// The worker woken by a readable connection reads the request, runs the handler and writes the
// reply itself, so a call never changes threads on its way through the server. A call that runs
// long has its worker's set lent to an idle worker (nested in that worker's set) until it ends,
// so a slow call holds one worker while the others go on serving every other connection. Idle
// connections hold no thread, and neither does a client slow to read: what the socket does not
// take at once waits for it to become writable.
struct TRpcServer::TImpl {
    TImpl(IRpcHandler& handler, TRpcServerSettings settings)
        : Settings(std::move(settings)), Dispatcher(handler, Settings.MaxMessageSize) {}

    void Run(TSet& own);
    // Serves one event; false when the server stops.
    bool Handle(epoll_event ev);
    void AcceptAll();
    // Reads what the connection has, serving every complete frame; false when it must close.
    bool ReadFrom(TConnection& c);
    bool Feed(TConnection& c, const char* data, std::size_t n);
    bool Serve(TConnection& c);
    // Sends the reply, keeping what the socket does not take; false when the connection failed.
    bool Write(TConnection& c, std::string reply);
    // Sends more of the waiting reply, then serves what was read past its request.
    bool Flush(TConnection& c);
    // Sends the reply of a login that finished on the handler's threads and watches the
    // connection again; by whichever thread came last to it.
    void FinishLogin(TConnection& c);
    // Answers with a last error reply; the connection is closed after it.
    static void Refuse(int fd, int code, const std::string& text);
    bool Reserve(TConnection& c, std::size_t n);
    void Unreserve(TConnection& c);
    // Charges a connection that logged in to its operator, moving it out of the pool before
    // login; false when that operator, or the logged-in pool, has no room left.
    bool Admit(TConnection& c);
    // The connection before login to close for a new one: the oldest of the address that holds
    // most of them (of all, when the server does not count by address); none when every one of
    // them is busy with its login. Under Mutex.
    TConnection* Victim();
    // Gives up the connection's claims on its accounts. Under Mutex.
    void Release(TConnection& c);
    int ReadProxyHeader(TConnection& c);
    // Counts a connection before login under the client's address the balancer gave.
    void MoveTo(TConnection& c, const std::string& address);
    // An operator's share of the buffer budget, and an address's (where several operators may
    // sit behind one router): each at least one message being decoded.
    std::size_t OperatorShare() const {
        return std::max(Settings.MaxBufferedBytes / 4, Settings.MaxDecodedSize);
    }
    std::size_t AddressShare() const {
        return std::max(Settings.MaxBufferedBytes / 2, Settings.MaxDecodedSize);
    }
    int OperatorSlots() const {
        return Settings.MaxConnectionsPerOperator > 0 ? Settings.MaxConnectionsPerOperator
                                                      : std::max(16, Settings.MaxConnections / 4);
    }
    static void MakeRoom(TConnection& c, std::size_t n);
    // The refusal of a complete frame whose decoding would take more memory than allowed.
    std::optional<std::string> RefuseDecoding(TConnection& c);
    // The set with fewest connections.
    TSet* Fewest() const;
    // The set a connection registered in `home` waits in for its next event. While no other
    // call runs, now and then that of the next worker: a client and a worker that only pass
    // calls to each other run at half the rate of a client whose calls several workers take in
    // turn. Otherwise its own, unless that holds more connections than another by two or more.
    TSet* WaitIn(TSet* home) const;
    // Waits for the connection's next event; false when it cannot be watched, and must close.
    bool Arm(TConnection& c) const;
    void Drop(TConnection* c);
    void Reap();
    void WakeMonitor();
    // Lends the set of each worker in a long call to an idle worker; under Mutex.
    void Lend(long long now);
    // Takes back a set lent while its worker's call ran.
    void TakeBack(TSet& s);

    TRpcServerSettings Settings;
    detail::TDispatcher Dispatcher;
    std::vector<std::unique_ptr<TSet>> Sets;
    int Listener = -1;
    int Wake = -1; // eventfd, readable once Stop was asked
    std::uint16_t Port = 0;
    std::vector<std::thread> Workers;
    std::thread Reaper;
    std::mutex Mutex;                  // guards Connections, Stopping and lending sets
    std::condition_variable StopAsked; // also wakes a resting monitor
    bool Stopping = false;
    /// The monitor waits for the next call rather than looking every kLendAfterMs.
    std::atomic<bool> Resting{false};
    std::map<TConnection*, std::unique_ptr<TConnection>> Connections;
    /// Under Mutex: connections logged in, before login, and of these shut down to make room.
    int LoggedInCount = 0, AnonymousCount = 0, Evicting = 0;
    std::unordered_map<std::string, TAccount> Operators, Addresses;
    /// Bytes reserved by all connections, within Settings.MaxBufferedBytes.
    std::atomic<std::size_t> Buffered{0};
    /// Logins begun and not yet sent on; Stop waits for them, since they hold their connection.
    std::atomic<int> PendingLogins{0};
    std::condition_variable LoginsDone;
};

namespace {
// Distinct addresses that tag the listener's and the stop event's epoll entries; aligned, so
// they are never taken for a lent set's tag.
alignas(8) char gListenerTag, gWakeTag;
} // namespace

TSet* TRpcServer::TImpl::Fewest() const {
    TSet* best = Sets.front().get();
    for (const auto& s : Sets)
        if (s->Connections < best->Connections)
            best = s.get();
    return best;
}

TSet* TRpcServer::TImpl::WaitIn(TSet* home) const {
    if (!tOwnSet) // a login's thread, not a worker
        return home;
    const bool alone =
        std::all_of(Sets.begin(), Sets.end(), [](const auto& s) { return s->CallStart == 0; });
    if (alone)
        return ++tOwnSet->AloneArms % kPassOnEvery == 0
                   ? Sets[(tOwnSet->Index + 1) % Sets.size()].get()
                   : home;
    TSet* fewest = Fewest();
    return fewest->Connections + 1 < home->Connections ? fewest : home;
}

bool TRpcServer::TImpl::Arm(TConnection& c) const {
    epoll_event ev{};
    // Not EPOLLRDHUP while a reply waits: a client that shut its sending side may still read,
    // and the event would fire again at once on every arming.
    ev.events = (c.Writing() ? EPOLLOUT : EPOLLIN | EPOLLRDHUP) | EPOLLONESHOT;
    ev.data.ptr = &c;
    const int fd = c.Fd;
    TSet* const from = c.Home;
    TSet* const to = WaitIn(from);
    c.Home = to;
    if (to != from) {
        --from->Connections;
        ++to->Connections;
    }
    // Once armed, another worker may own (and even free) the connection.
    c.HandOff.fetch_add(1, std::memory_order_release);
    if (to == from)
        return ::epoll_ctl(to->Fd, EPOLL_CTL_MOD, fd, &ev) == 0;
    // Registered anew, the socket is polled at once: a request that came meanwhile is not lost.
    ::epoll_ctl(from->Fd, EPOLL_CTL_DEL, fd, nullptr);
    if (::epoll_ctl(to->Fd, EPOLL_CTL_ADD, fd, &ev) == 0)
        return true;
    // Refused (the kernel short of memory): back where it was, or closed by the caller.
    c.Home = from;
    --to->Connections;
    ++from->Connections;
    return ::epoll_ctl(from->Fd, EPOLL_CTL_ADD, fd, &ev) == 0;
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
        Unreserve(*owned);
        Release(*owned);
        // Closed under the lock, so the reaper never touches a descriptor number reused since.
        ::epoll_ctl(c->Home->Fd, EPOLL_CTL_DEL, c->Fd, nullptr);
        ::close(c->Fd);
        --c->Home->Connections;
    }
}

void TRpcServer::TImpl::Release(TConnection& c) {
    auto leave = [](std::unordered_map<std::string, TAccount>& accounts, TAccount*& account,
                    const std::string& key) {
        if (account && --account->Users == 0)
            accounts.erase(key);
        account = nullptr;
    };
    if (c.Evicted)
        --Evicting;
    if (c.Operator) {
        --LoggedInCount;
        --c.Operator->Connections;
        leave(Operators, c.Operator, c.OperatorName);
    } else {
        --AnonymousCount;
        if (c.Address)
            --c.Address->Connections;
    }
    leave(Addresses, c.Address, c.State.Peer);
}

bool TRpcServer::TImpl::Admit(TConnection& c) {
    const std::string& op = c.State.Operator;
    std::lock_guard lock(Mutex);
    if (c.Operator && c.OperatorName == op)
        return true;
    if (!c.Operator && LoggedInCount >= std::max(1, Settings.MaxConnections))
        return false;
    TAccount& account = Operators[op];
    if (account.Connections >= OperatorSlots()) {
        if (account.Users == 0)
            Operators.erase(op);
        return false;
    }
    if (c.Operator) {
        --c.Operator->Connections;
        if (--c.Operator->Users == 0)
            Operators.erase(c.OperatorName);
    } else {
        --AnonymousCount;
        ++LoggedInCount;
        if (c.Address)
            --c.Address->Connections;
        if (c.Evicted) { // logged in after all: it stays
            c.Evicted = false;
            --Evicting;
        }
    }
    ++account.Connections;
    ++account.Users;
    c.Operator = &account;
    c.OperatorName = op;
    return true;
}

// Reads the PROXY protocol (v2) header a balancer sends before anything else, exactly its bytes,
// so whatever follows (a frame, or a TLS handshake) stays in the socket for the next reader.
// 1: read, 0: more to come, -1: not a header or the connection failed.
int TRpcServer::TImpl::ReadProxyHeader(TConnection& c) {
    static constexpr unsigned char kSignature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                     0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
    constexpr std::size_t kFixed = 16, kMaxRest = 512;
    for (;;) {
        std::size_t need = kFixed;
        if (c.Proxy.size() >= kFixed) {
            const auto* h = reinterpret_cast<const unsigned char*>(c.Proxy.data());
            if (std::memcmp(h, kSignature, sizeof kSignature) != 0 || (h[12] & 0xF0) != 0x20 ||
                (h[12] & 0x0F) > 1)
                return -1;
            const std::size_t rest = (std::size_t{h[14]} << 8) | h[15];
            if (rest > kMaxRest)
                return -1;
            need = kFixed + rest;
        }
        if (c.Proxy.size() >= kFixed && c.Proxy.size() == need)
            break;
        char buf[kFixed + kMaxRest];
        const ssize_t r = ::recv(c.Fd, buf, need - c.Proxy.size(), 0);
        if (r == 0)
            return -1;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
        c.Proxy.append(buf, static_cast<std::size_t>(r));
    }
    const auto* h = reinterpret_cast<const unsigned char*>(c.Proxy.data());
    char text[INET6_ADDRSTRLEN] = "";
    // A LOCAL header (the balancer's own health check) keeps the balancer's address.
    if ((h[12] & 0x0F) == 1) {
        const std::size_t rest = c.Proxy.size() - kFixed;
        if (h[13] == 0x11 && rest >= 12)
            ::inet_ntop(AF_INET, h + kFixed, text, sizeof text);
        else if (h[13] == 0x21 && rest >= 36)
            ::inet_ntop(AF_INET6, h + kFixed, text, sizeof text);
    }
    std::string().swap(c.Proxy);
    c.AwaitingProxy = false;
    if (*text)
        MoveTo(c, text);
    return 1;
}

void TRpcServer::TImpl::MoveTo(TConnection& c, const std::string& address) {
    std::lock_guard lock(Mutex);
    if (c.Address) {
        --c.Address->Connections;
        if (--c.Address->Users == 0)
            Addresses.erase(c.State.Peer);
        c.Address = nullptr;
    }
    c.State.Peer = address;
    if (Settings.CountByAddress) {
        TAccount& a = Addresses[address];
        ++a.Users;
        ++a.Connections;
        c.Address = &a;
    }
}

TConnection* TRpcServer::TImpl::Victim() {
    const TAccount* crowded = nullptr;
    if (Settings.CountByAddress)
        for (const auto& [key, a] : Addresses)
            if (!crowded || a.Connections > crowded->Connections)
                crowded = &a;
    TConnection* oldest = nullptr;
    for (const auto& [raw, c] : Connections)
        if (!c->Operator && !c->Evicted && !c->Parked() && (!crowded || c->Address == crowded) &&
            (!oldest || c->OpenedAt < oldest->OpenedAt))
            oldest = raw;
    return oldest;
}

void TRpcServer::TImpl::Refuse(int fd, int code, const std::string& text) {
    const std::string reply = detail::EncodeError(std::nullopt, code, text);
    // Small enough for any socket buffer; a client that has filled its own gets nothing.
    SendSome(fd, reply.data(), reply.size());
}

namespace {
bool Take(std::atomic<std::size_t>& held, std::size_t n, std::size_t limit) {
    std::size_t now = held.load();
    do {
        if (now + n > limit)
            return false;
    } while (!held.compare_exchange_weak(now, now + n));
    return true;
}
} // namespace

// A connection before login holds at most its small frame, within a pool of its own: only what
// logged-in connections reserve counts against the budget, and it counts against their
// operator's and their address's shares too.
bool TRpcServer::TImpl::Reserve(TConnection& c, std::size_t n) {
    if (!c.Operator) {
        c.Reserved += n;
        return true;
    }
    if (!Take(Buffered, n, Settings.MaxBufferedBytes))
        return false;
    if (!Take(c.Operator->Bytes, n, OperatorShare())) {
        Buffered -= n;
        return false;
    }
    if (c.Address && !Take(c.Address->Bytes, n, AddressShare())) {
        Buffered -= n;
        c.Operator->Bytes -= n;
        return false;
    }
    c.Reserved += n;
    return true;
}

void TRpcServer::TImpl::Unreserve(TConnection& c) {
    if (c.Operator) {
        Buffered -= c.Reserved;
        c.Operator->Bytes -= c.Reserved;
        if (c.Address)
            c.Address->Bytes -= c.Reserved;
    }
    c.Reserved = 0;
}

void TRpcServer::TImpl::AcceptAll() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        const int fd = ::accept4(Listener, reinterpret_cast<sockaddr*>(&peer), &peerLen,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // let some close
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<TConnection>(fd, NowMs());
        c->AwaitingProxy = Settings.ProxyProtocol;
        char host[NI_MAXHOST] = "";
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&peer), peerLen, host, sizeof host, nullptr,
                          0, NI_NUMERICHOST) == 0)
            c->State.Peer = host;
        TConnection* raw = c.get();
        std::lock_guard lock(Mutex);
        if (Stopping) {
            ::close(fd);
            break;
        }
        if (AnonymousCount - Evicting >= std::max(1, Settings.MaxAnonymousConnections)) {
            // Full of connections that have not logged in: one of the crowd makes room.
            TConnection* victim = Victim();
            if (!victim) {
                Refuse(fd, rpc::kErrServer, detail::kTooManyConnectionsText);
                ::close(fd);
                continue;
            }
            victim->Evicted = true;
            ++Evicting;
            ::shutdown(victim->Fd, SHUT_RDWR);
        }
        ++AnonymousCount;
        if (Settings.CountByAddress) {
            TAccount& a = Addresses[raw->State.Peer];
            ++a.Users;
            ++a.Connections;
            raw->Address = &a;
        }
        Connections.emplace(raw, std::move(c));
        raw->Home = Fewest();
        ++raw->Home->Connections;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        ev.data.ptr = raw;
        ::epoll_ctl(raw->Home->Fd, EPOLL_CTL_ADD, fd, &ev);
    }
}

bool TRpcServer::TImpl::Write(TConnection& c, std::string reply) {
    const long long sent = SendSome(c.Fd, reply.data(), reply.size());
    if (sent < 0)
        return false;
    if (static_cast<std::size_t>(sent) == reply.size())
        return true;
    if (!Reserve(c, reply.size()))
        return false; // the server cannot hold it for a client that does not read
    c.Out = std::move(reply);
    c.OutDone = static_cast<std::size_t>(sent);
    c.WriteStart = NowMs();
    return true;
}

bool TRpcServer::TImpl::Flush(TConnection& c) {
    const long long sent = SendSome(c.Fd, c.Out.data() + c.OutDone, c.Out.size() - c.OutDone);
    if (sent < 0)
        return false;
    c.OutDone += static_cast<std::size_t>(sent);
    if (c.OutDone < c.Out.size())
        return true;
    std::string().swap(c.Out);
    c.OutDone = 0;
    c.WriteStart = 0;
    Unreserve(c);
    if (c.CloseAfterReply)
        return false;
    if (c.Unread.empty())
        return true;
    const std::string unread = std::move(c.Unread);
    c.Unread.clear();
    return Feed(c, unread.data(), unread.size());
}

// Makes room for `n` more payload bytes, doubling so a large payload is copied few times.
void TRpcServer::TImpl::MakeRoom(TConnection& c, std::size_t n) {
    const std::size_t need = c.PayloadGot + n;
    if (need > c.Payload.Size())
        c.Payload.Grow(std::min(c.Expected, std::max(need, 2 * c.Payload.Size())));
}

// A frame's weight once decoded: what its payload's bytes hold already is below the refusal.
std::optional<std::string> TRpcServer::TImpl::RefuseDecoding(TConnection& c) {
    if (c.Expected <= kReadChunk)
        return std::nullopt;
    const std::size_t decoded = detail::DecodedSize(c.Payload.Data(), c.Expected);
    if (decoded > Settings.MaxDecodedSize)
        return detail::EncodeError(std::nullopt, rpc::kErrMessageTooLarge,
                                   detail::DecodedTooLargeText(Settings.MaxDecodedSize));
    // Held within the same budget as the bytes, so frames decoded at once cannot add up past it.
    if (decoded > c.Reserved && !Reserve(c, decoded - c.Reserved))
        return detail::EncodeError(std::nullopt, rpc::kErrServer, detail::kServerBusyText);
    return std::nullopt;
}

bool TRpcServer::TImpl::Serve(TConnection& c) {
    // The frame is complete: a handler that runs long must not be taken for a stalled client.
    c.FrameStart = 0;
    if (auto refused = RefuseDecoding(c)) {
        c.HeaderGot = 0;
        c.PayloadGot = 0;
        c.Payload = detail::TPayload();
        Unreserve(c);
        return Write(c, std::move(*refused));
    }
    tOwnSet->CallStart = NowMs();
    tOwnSet->Calls.fetch_add(1, std::memory_order_relaxed);
    // Read after CallStart is stored, as the monitor stores Resting before it reads CallStart:
    // either this call sees it resting or the monitor sees the call.
    if (Resting)
        WakeMonitor();
    std::optional<std::string> reply;
    ++PendingLogins;
    c.Park.store(kParked, std::memory_order_relaxed);
    try {
        reply = Dispatcher.Begin(c.Payload, c.State, [this, &c](std::string r) {
            c.LoginReply = std::move(r);
            if (c.Park.fetch_or(kReady, std::memory_order_acq_rel) & kLeft)
                FinishLogin(c);
        });
    } catch (...) {
        c.Park = 0;
        --PendingLogins;
        TakeBack(*tOwnSet);
        throw;
    }
    TakeBack(*tOwnSet);
    // Parked, the connection's state is the login's until it is sent on.
    if (reply) {
        c.Park.store(0, std::memory_order_relaxed);
        --PendingLogins;
    }
    const bool large = c.Expected > kTrimAbove || (reply && reply->size() > kTrimAbove);
    c.HeaderGot = 0;
    c.PayloadGot = 0;
    // A large payload's buffer is given back rather than kept for the connection's next frame.
    if (c.Payload.Capacity() > kReadChunk * 2)
        c.Payload = detail::TPayload();
    Unreserve(c);
    if (reply) {
        c.LoggedIn = c.State.LoggedIn;
        // Charged to the operator it logged in as (read here without the lock: only the owner
        // of the connection changes it).
        const bool charged = c.Operator && c.OperatorName == c.State.Operator;
        if (c.LoggedIn && !charged && !Admit(c)) {
            Refuse(c.Fd, rpc::kErrServer, detail::kTooManyConnectionsText);
            return false;
        }
    }
    const bool ok = !reply || Write(c, std::move(*reply));
    if (large)
        ::malloc_trim(0);
    return ok;
}

void TRpcServer::TImpl::FinishLogin(TConnection& c) {
    c.Park.store(0, std::memory_order_relaxed);
    c.LoggedIn = c.State.LoggedIn;
    if (c.LoggedIn && !Admit(c)) {
        c.LoginReply =
            detail::EncodeError(std::nullopt, rpc::kErrServer, detail::kTooManyConnectionsText);
        c.CloseAfterReply = true;
    }
    c.Out = std::move(c.LoginReply);
    c.LoginReply.clear();
    c.OutDone = 0;
    c.WriteStart = NowMs();
    // Sent by the worker the socket's readiness wakes, which then serves what came after it.
    if (!Arm(c))
        Drop(&c);
    if (--PendingLogins == 0) {
        std::lock_guard lock(Mutex);
        LoginsDone.notify_all();
    }
}

bool TRpcServer::TImpl::Feed(TConnection& c, const char* data, std::size_t n) {
    while (n > 0) {
        if (c.Writing() || c.Parked()) {
            c.Unread.append(data, n);
            return true;
        }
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
            const std::size_t max = c.LoggedIn ? Dispatcher.MaxMessageSize()
                                               : std::min(Dispatcher.MaxMessageSize(),
                                                          Settings.MaxAnonymousMessageSize);
            // The stream cannot be resynchronised after a refused frame: answer, then close.
            if (length == 0 || length > max) {
                if (length == 0)
                    Refuse(c.Fd, rpc::kErrInvalidRequest, detail::kInvalidRequestText);
                else
                    Refuse(c.Fd, rpc::kErrMessageTooLarge, detail::TooLargeText(max));
                return false;
            }
            if (!Reserve(c, length)) {
                Refuse(c.Fd, rpc::kErrServer, detail::kServerBusyText);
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
    if (c.AwaitingProxy) {
        const int got = ReadProxyHeader(c);
        if (got <= 0)
            return got == 0;
    }
    while (!c.Writing() && !c.Parked()) {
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
    return true;
}

void TRpcServer::TImpl::Run(TSet& own) {
    tOwnSet = &own;
    for (;;) {
        epoll_event ev;
        const int n = ::epoll_wait(own.Fd, &ev, 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !Handle(ev))
            return;
    }
}

bool TRpcServer::TImpl::Handle(epoll_event ev) {
    // A set lent to this worker: take one of its events (it may itself hold a lent set).
    while (ev.data.u64 & 1u) {
        auto* lent = reinterpret_cast<TSet*>(ev.data.u64 & ~std::uint64_t{1});
        if (::epoll_wait(lent->Fd, &ev, 1, 0) != 1)
            return true; // another worker took it
    }
    if (ev.data.ptr == &gWakeTag)
        return false;
    if (ev.data.ptr == &gListenerTag) {
        AcceptAll();
        return true;
    }
    auto* c = static_cast<TConnection*>(ev.data.ptr);
    c->HandOff.load(std::memory_order_acquire);
    bool keep = !(ev.events & (EPOLLERR | EPOLLHUP)) || (ev.events & (EPOLLIN | EPOLLOUT));
    try {
        if (keep)
            keep = c->Writing() ? Flush(*c) : ReadFrom(*c);
    } catch (...) {
        // Dispatch answers every fault of a request; what is left (memory exhausted) ends this
        // connection only.
        keep = false;
    }
    // A parked login is sent on by whoever comes to it last; the connection is not touched after
    // this worker has said it left.
    if (c->Parked()) {
        if (c->Park.fetch_or(kLeft, std::memory_order_acq_rel) & kReady)
            FinishLogin(*c);
        return true;
    }
    // Once armed, another worker may own the connection: it is dropped only when not armed.
    if (!keep || !Arm(*c))
        Drop(c);
    return true;
}

void TRpcServer::TImpl::Lend(long long now) {
    for (auto& s : Sets) {
        const long long start = s->CallStart;
        if (start == 0 || now - start < kLendAfterMs || s->LentTo >= 0)
            continue;
        for (std::size_t j = 0; j < Sets.size(); ++j) {
            TSet& to = *Sets[j];
            if (&to == s.get() || to.CallStart != 0)
                continue;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = SetTag(s.get());
            // Refused when `to` is already nested in `s` (lent to it earlier): try another.
            if (::epoll_ctl(to.Fd, EPOLL_CTL_ADD, s->Fd, &ev) != 0)
                continue;
            s->LentTo = static_cast<int>(j);
            // The call may have ended meanwhile without seeing the loan.
            if (s->CallStart == 0) {
                ::epoll_ctl(to.Fd, EPOLL_CTL_DEL, s->Fd, nullptr);
                s->LentTo = -1;
            }
            break;
        }
    }
}

void TRpcServer::TImpl::TakeBack(TSet& s) {
    s.CallStart = 0;
    if (s.LentTo < 0)
        return;
    std::lock_guard lock(Mutex);
    if (const int to = s.LentTo; to >= 0) {
        ::epoll_ctl(Sets[static_cast<std::size_t>(to)]->Fd, EPOLL_CTL_DEL, s.Fd, nullptr);
        s.LentTo = -1;
    }
}

// Shuts down connections that have held a half-read frame or an untaken reply longer than the
// frame timeout, or have not logged in within the login timeout; the worker that then sees the
// end of the stream closes them.
void TRpcServer::TImpl::Reap() {
    const int step =
        std::clamp(std::min(Settings.FrameTimeoutMs, Settings.LoginTimeoutMs) / 4, 10, 1000);
    long long reaped = NowMs(), lastCall = reaped;
    unsigned calls = 0;
    std::unique_lock lock(Mutex);
    for (;;) {
        unsigned begun = 0;
        for (const auto& set : Sets)
            begun += set->Calls.load(std::memory_order_relaxed);
        long long now = NowMs();
        if (begun != calls) {
            calls = begun;
            lastCall = now;
        }
        bool rest = false;
        if (now - lastCall >= kRestAfterMs) {
            Resting = true;
            rest = std::all_of(Sets.begin(), Sets.end(),
                               [](const auto& set) { return set->CallStart == 0; });
            if (!rest)
                Resting = false;
        }
        const auto wait = std::chrono::milliseconds(rest ? step : kLendAfterMs);
        if (StopAsked.wait_for(lock, wait, [&] { return Stopping || (rest && !Resting); }) &&
            Stopping)
            return;
        Resting = false;
        now = NowMs();
        Lend(now);
        if (now - reaped < step)
            continue;
        reaped = now;
        auto late = [&](long long since, int limit) { return since != 0 && now - since > limit; };
        for (auto& [raw, c] : Connections)
            if (late(c->FrameStart, Settings.FrameTimeoutMs) ||
                late(c->WriteStart, Settings.FrameTimeoutMs) ||
                (!c->LoggedIn && !c->Parked() && late(c->OpenedAt, Settings.LoginTimeoutMs)))
                ::shutdown(c->Fd, SHUT_RDWR);
    }
}

// Notifies under the lock, so the notification cannot fall between the monitor's look at Resting
// and its wait.
void TRpcServer::TImpl::WakeMonitor() {
    if (!Resting.exchange(false))
        return;
    std::lock_guard lock(Mutex);
    StopAsked.notify_one();
}

TRpcServer::TRpcServer(IRpcHandler& handler, TRpcServerSettings settings)
    : impl_(std::make_unique<TImpl>(handler, std::move(settings))) {}

TRpcServer::~TRpcServer() {
    Stop();
}

void TRpcServer::Start() {
    auto& m = *impl_;
    if (!m.Sets.empty())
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

    m.Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int i = 0; i < std::max(1, s.Workers); ++i) {
        auto set = std::make_unique<TSet>();
        set->Index = m.Sets.size();
        set->Fd = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event ev{};
        // In every set; exclusive, so a new connection wakes one idle worker, not all.
        ev.events = EPOLLIN | EPOLLEXCLUSIVE;
        ev.data.ptr = &gListenerTag;
        ::epoll_ctl(set->Fd, EPOLL_CTL_ADD, m.Listener, &ev);
        // Level-triggered and never read: once written, every worker sees it and leaves.
        ev.events = EPOLLIN;
        ev.data.ptr = &gWakeTag;
        ::epoll_ctl(set->Fd, EPOLL_CTL_ADD, m.Wake, &ev);
        m.Sets.push_back(std::move(set));
    }
    m.Stopping = false;
    for (auto& set : m.Sets)
        m.Workers.emplace_back([&m, own = set.get()] { m.Run(*own); });
    m.Reaper = std::thread([&m] { m.Reap(); });
}

void TRpcServer::Stop() {
    auto& m = *impl_;
    if (m.Sets.empty())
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
    {
        // A login still on the handler's threads holds its connection until sent on.
        std::unique_lock lock(m.Mutex);
        m.LoginsDone.wait(lock, [&] { return m.PendingLogins == 0; });
    }
    m.Reaper.join();
    for (auto& [raw, c] : m.Connections)
        ::close(c->Fd);
    m.Connections.clear();
    m.Buffered = 0;
    ::close(m.Listener);
    ::close(m.Wake);
    for (auto& set : m.Sets)
        ::close(set->Fd);
    m.Sets.clear();
    m.Listener = m.Wake = -1;
    m.Port = 0;
}

std::uint16_t TRpcServer::Port() const {
    return impl_->Port;
}

} // namespace plat
