#pragma once
/// Encoding and decoding of the protocol's frames and messages (see platform/net/Protocol.h).
/// Internal: shared by the transports and the server.

#include "platform/net/Transport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

/// A received payload, followed by the zeroed slack the JSON parser may read past its end.
class TPayload {
public:
    /// Makes room for a payload of `size` bytes and returns where to put it.
    char* Prepare(std::size_t size);
    /// Enlarges the payload to `size` bytes, keeping what it holds (a payload received in
    /// parts grows with what arrives rather than with what its prefix announced).
    void Grow(std::size_t size);
    /// Copies a payload in (for in-process delivery).
    void Assign(std::string_view bytes);
    const char* Data() const { return buf_.data(); }
    char* Data() { return buf_.data(); }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return buf_.size(); }

private:
    std::vector<char> buf_;
    std::size_t size_ = 0;
};

/// A message above the maximum size; the server answers it with kErrMessageTooLarge.
class EMessageTooLarge : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// What decoding a payload of JSON may take in memory, in bytes: the parsers spend per value
/// (their indexes and tapes) far more than a compact value's bytes on the wire, so a frame of
/// numbers or nulls weighs many times its length. Counted in one pass, without parsing; never
/// less than what decoding takes.
std::size_t DecodedSize(const char* data, std::size_t size);

/// Gives back the calling thread's JSON parser buffers when a large message made them grow.
void ReleaseParserMemory();

// ---- frames

/// A new frame: the length prefix still to be filled by EndFrame.
std::string BeginFrame();
/// Fills in the length prefix. A payload above `maxSize` throws EMessageTooLarge with the
/// operator's message (TooLargeText).
void EndFrame(std::string& frame, std::size_t maxSize);
/// The payload length of a frame's prefix.
std::uint32_t ReadFrameLength(const unsigned char* header);
/// "Mensagem excede o tamanho máximo permitido (N bytes)."
std::string TooLargeText(std::size_t maxSize);
/// The payload of a whole frame (the prefix skipped).
inline std::string_view FramePayload(const std::string& frame) {
    return std::string_view(frame).substr(rpc::kFrameHeaderSize);
}

// ---- client side

std::string EncodeLoginRequest(std::uint64_t id, std::string_view op, std::string_view password,
                               std::size_t maxSize);
std::string EncodeLogoutRequest(std::uint64_t id, std::string_view token, std::size_t maxSize);
std::string EncodeOpenRequest(std::uint64_t id, std::string_view token, std::string_view server,
                              std::size_t maxSize);
std::string EncodeCallRequest(std::uint64_t id, std::string_view token, const TCallRequest& call,
                              std::size_t maxSize);

/// Decoders of replies. An error reply throws ERemoteError; anything that is not a reply to the
/// request with this id throws ETransportError (InvalidReplyText).
TLoginReply DecodeLoginReply(const TPayload& payload, std::uint64_t id);
void DecodeOpenReply(const TPayload& payload, std::uint64_t id);
/// The reply to session.logout is true, as module.open's.
inline void DecodeLogoutReply(const TPayload& payload, std::uint64_t id) {
    DecodeOpenReply(payload, id);
}
/// Also refuses new values for arguments that were not passed by reference.
TCallReply DecodeCallReply(const TPayload& payload, std::uint64_t id, const TCallRequest& call);

// ---- server side

/// A decoded request.
struct TRequest {
    enum class Kind { Login, Logout, Open, Call };
    std::uint64_t Id = 0;
    Kind Method = Kind::Login;
    std::string Operator, Password; ///< Login
    std::string Token, Server;      ///< Open (Token also for Logout and Call)
    TCallRequest Call;              ///< Call
};

/// A request that cannot be served; becomes an error reply. Id is empty when unknown.
struct ERequestError {
    int Code;
    std::string Message;
    std::optional<std::uint64_t> Id;
};

/// Throws ERequestError for a payload that is not a valid request.
TRequest DecodeRequest(const TPayload& payload);

std::string EncodeLoginResult(std::uint64_t id, const TLoginReply& reply, std::size_t maxSize);
/// `true`: the result of module.open and of session.logout.
std::string EncodeOpenResult(std::uint64_t id, std::size_t maxSize);
std::string EncodeCallResult(std::uint64_t id, const TCallReply& reply, std::size_t maxSize);
/// An error reply; never above any sensible maximum, so it is not checked.
std::string EncodeError(std::optional<std::uint64_t> id, int code, std::string_view message);

} // namespace plat::detail
