#pragma once
// The floors the benchmarks print their timings beside, measured in the same run: raw TCP echo
// round trips between two processes, and a straight insert of the rows a write stores.

#include "appserver/Database.h"
#include "platform/data/ActiveWait.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zepbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

/// Peak resident memory of a process in MiB (VmHWM).
inline double PeakMiB(pid_t pid) {
    std::ifstream f("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
/// Resets this process's peak to its current size.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- the echo floor: the same number of round trips of a request-sized message, raw TCP

inline int Listen(int& port, int backlog = 1) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s, backlog);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return s;
}

inline bool ReadAll(int fd, char* p, std::size_t n, bool active = false) {
    while (n) {
        ssize_t r = -1;
        // As the client's transport waits for a reply: without sleeping for a while first.
        if (!active || !plat::TActiveWait().Try([&] {
                r = recv(fd, p, n, MSG_DONTWAIT);
                return r >= 0 || errno != EAGAIN;
            }))
            r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

/// A raw echo of `size`-byte messages for `clients` connections, in a process of its own as the
/// server is (two threads of one process often share a core, which makes a round trip several
/// times cheaper than between processes), a thread each. Returns its pid and port.
inline std::pair<pid_t, int> StartEcho(int clients, std::size_t size) {
    int port = 0;
    const int listener = Listen(port, clients);
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            const int c = accept(listener, nullptr, nullptr);
            threads.emplace_back([c, size] {
                int one = 1;
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::vector<char> buf(size);
                while (ReadAll(c, buf.data(), size))
                    if (write(c, buf.data(), size) != static_cast<ssize_t>(size))
                        break;
                close(c);
            });
        }
        for (auto& t : threads)
            t.join();
        _exit(0);
    }
    close(listener);
    return {child, port};
}

inline int ConnectEcho(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

inline bool EchoOnce(int s, std::vector<char>& buf, bool active) {
    return write(s, buf.data(), buf.size()) == static_cast<ssize_t>(buf.size()) &&
           ReadAll(s, buf.data(), buf.size(), active);
}

/// Seconds for `roundTrips` echoes one after the other; `active`: the reader waits for each
/// reply as the client's transport does.
inline double EchoFloor(int roundTrips, std::size_t size, bool active = false) {
    const auto [child, port] = StartEcho(1, size);
    const int s = ConnectEcho(port);
    std::vector<char> buf(size, 'x');
    const auto t0 = Clock::now();
    for (int i = 0; i < roundTrips && EchoOnce(s, buf, active); ++i) {
    }
    const auto t1 = Clock::now();
    close(s);
    waitpid(child, nullptr, 0);
    return Seconds(t0, t1);
}

/// Round trips a second of `clients` echo loops at once, each a thread of this process: what the
/// machine's scheduling gives that many clients when the server does no work at all.
inline double EchoRate(int clients, double seconds, std::size_t size) {
    const auto [child, port] = StartEcho(clients, size);
    std::atomic<long> trips{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, s = ConnectEcho(port)] {
            std::vector<char> buf(size, 'x');
            while (!stop && EchoOnce(s, buf, false))
                ++trips;
            close(s);
        });
    const long before = trips;
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double rate = (trips - before) / Seconds(t0, Clock::now());
    stop = true;
    for (auto& t : threads)
        t.join();
    waitpid(child, nullptr, 0);
    return rate;
}

/// The rows as the server stores them, for the insert floor.
inline std::vector<zep::server::TRow> StoredRows(const plat::TDataPacket& p,
                                                 const std::vector<zep::TRecordField>& cols,
                                                 std::vector<std::string>& names) {
    names.clear();
    std::vector<std::size_t> keep;
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (zep::IsStored(cols[c]) || std::string(cols[c].Name) == "CDBEMATIVO") {
            keep.push_back(c);
            names.emplace_back(cols[c].Name);
        }
    std::vector<zep::server::TRow> rows;
    for (const auto& r : p.Rows) {
        zep::server::TRow row;
        for (std::size_t c : keep) {
            plat::TValue v = r[c];
            if (cols[c].Type == plat::TFieldType::DateTime && v.IsNull() &&
                cols[c].Role == zep::TFieldRole::Stamp)
                v = plat::TValue(plat::TClock::Now());
            row.push_back(v);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zepbench
