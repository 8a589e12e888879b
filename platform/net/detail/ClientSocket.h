#pragma once
/// A blocking client socket with timeouts, for the TCP transport.

#include "platform/data/ActiveWait.h"
#include "platform/net/detail/Wire.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat::detail {

/// Every failure throws ETransportError with the operator's message and leaves the socket
/// closed. The socket blocks with kernel timeouts (SO_RCVTIMEO, SO_SNDTIMEO) rather than waiting
/// in poll() first: a call is then one send and, for a small reply, one receive, which is what a
/// round trip costs at least. A reply is looked for without sleeping first (TActiveWait).
class TClientSocket {
public:
    TClientSocket();
    ~TClientSocket();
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
    void SetTimeout(int option, int ms);
    /// One receive into dst (at most n bytes) before the deadline; returns the bytes read.
    std::size_t ReceiveSome(char* dst, std::size_t n, long long deadlineMs);
    void ReceiveExact(char* dst, std::size_t n, long long deadlineMs);

    int fd_ = -1;
    TActiveWait active_;
    int recvTimeout_ = -1;
    int sendTimeout_ = -1;
    // Bytes read past the part of a frame asked for: a small reply arrives with its prefix in
    // one receive.
    static constexpr std::size_t kStashSize = 16 * 1024;
    std::unique_ptr<char[]> stash_;
    std::size_t stashPos_ = 0;
    std::size_t stashLen_ = 0;
};

} // namespace plat::detail
