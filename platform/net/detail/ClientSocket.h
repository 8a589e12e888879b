#pragma once
/// A blocking client socket with deadlines, for the TCP transport.

#include "platform/net/detail/Wire.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

/// Every failure throws ETransportError with the operator's message and leaves the socket
/// closed. Waits use poll() against a deadline, so no call blocks longer than its timeout.
class TClientSocket {
public:
    TClientSocket() = default;
    ~TClientSocket() { Close(); }
    TClientSocket(const TClientSocket&) = delete;
    TClientSocket& operator=(const TClientSocket&) = delete;

    /// Connects to the first address of host that accepts within the timeout.
    void Connect(const std::string& host, int port, int timeoutMs);
    bool IsOpen() const { return fd_ >= 0; }
    void Close() noexcept;

    /// Sends all bytes.
    void Send(std::string_view bytes, int timeoutMs);
    /// Receives one frame's payload; the timeout covers the whole frame.
    void ReceiveFrame(TPayload& payload, std::size_t maxSize, int timeoutMs);

private:
    [[noreturn]] void Fail(const std::string& message);
    void ReadExact(char* dst, std::size_t n, long long deadlineMs);
    void WaitFor(short events, long long deadlineMs);

    int fd_ = -1;
    // Bytes read past the frame asked for (normally none: one reply per request).
    std::vector<char> stash_;
    std::size_t stashPos_ = 0;
};

} // namespace plat::detail
