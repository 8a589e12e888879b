#pragma once
/// The client's half of a request/reply exchange, whatever carries the bytes.

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Wire.h"

#include <cstdint>
#include <string>

namespace plat::detail {

/// Numbers requests, encodes them and decodes their replies. `trip(frame, reply)` carries one
/// request frame and fills the reply payload, throwing ETransportError on failure; `onBroken` runs
/// when a reply cannot be read, since the stream is then in an unknown place.
class TClientCodec {
public:
    explicit TClientCodec(std::size_t maxSize) : maxSize_(maxSize) {}

    void Reset() { nextId_ = 1; }

    template <class Trip, class Broken>
    TLoginReply Login(Trip&& trip, Broken&& onBroken, const std::string& op,
                      const std::string& password) {
        const std::uint64_t id = nextId_++;
        trip(EncodeLoginRequest(id, op, password, maxSize_), reply_);
        return Guard(onBroken, [&] { return DecodeLoginReply(reply_, id); });
    }

    template <class Trip, class Broken>
    void Logout(Trip&& trip, Broken&& onBroken, const std::string& token) {
        const std::uint64_t id = nextId_++;
        trip(EncodeLogoutRequest(id, token, maxSize_), reply_);
        Guard(onBroken, [&] {
            DecodeLogoutReply(reply_, id);
            return 0;
        });
    }

    template <class Trip, class Broken>
    void OpenModule(Trip&& trip, Broken&& onBroken, const std::string& token,
                    const std::string& server) {
        const std::uint64_t id = nextId_++;
        trip(EncodeOpenRequest(id, token, server, maxSize_), reply_);
        Guard(onBroken, [&] {
            DecodeOpenReply(reply_, id);
            return 0;
        });
    }

    template <class Trip, class Broken>
    TCallReply Call(Trip&& trip, Broken&& onBroken, const std::string& token,
                    const TCallRequest& request) {
        const std::uint64_t id = nextId_++;
        trip(EncodeCallRequest(id, token, request, maxSize_), reply_);
        TCallReply reply = Guard(onBroken, [&] { return DecodeCallReply(reply_, id, request); });
        // A long list's frame and the parsers' buffers would otherwise stay held beside the
        // dataset it is decoded into, and for good after.
        if (reply_.Capacity() > kKeepReply)
            reply_ = TPayload();
        ReleaseParserMemory();
        return reply;
    }

private:
    template <class Broken, class Decode> static auto Guard(Broken& onBroken, Decode&& decode) {
        try {
            return decode();
        } catch (const ETransportError&) {
            onBroken();
            throw;
        }
    }

    static constexpr std::size_t kKeepReply = 1024 * 1024;
    std::size_t maxSize_;
    std::uint64_t nextId_ = 1;
    TPayload reply_;
};

} // namespace plat::detail
