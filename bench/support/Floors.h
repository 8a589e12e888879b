#pragma once
// The floors the benchmarks print their timings beside, measured in the same run: raw TCP echo
// round trips between two processes, and a straight insert of the rows a write stores.

#include "appserver/Database.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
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

inline int Listen(int& port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s, 1);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return s;
}

inline bool ReadAll(int fd, char* p, std::size_t n) {
    while (n) {
        const ssize_t r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

inline double EchoFloor(int roundTrips, std::size_t size) {
    // The echo runs in a process of its own, as the server does: two threads of one process
    // often share a core, which makes a round trip several times cheaper than between processes.
    int port = 0;
    const int listener = Listen(port);
    const pid_t child = fork();
    if (child == 0) {
        const int c = accept(listener, nullptr, nullptr);
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> buf(size);
        while (ReadAll(c, buf.data(), size))
            if (write(c, buf.data(), size) != static_cast<ssize_t>(size))
                break;
        _exit(0);
    }
    close(listener);
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> buf(size, 'x');
    const auto t0 = Clock::now();
    for (int i = 0; i < roundTrips; ++i)
        if (write(s, buf.data(), size) != static_cast<ssize_t>(size) ||
            !ReadAll(s, buf.data(), size))
            break;
    const auto t1 = Clock::now();
    close(s);
    int status = 0;
    waitpid(child, &status, 0);
    return Seconds(t0, t1);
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
