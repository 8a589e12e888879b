#pragma once
/// Serves one request payload: decodes it, calls the handler, encodes the reply. Shared by the
/// TCP server and the in-process transport so both behave alike.

#include "platform/net/RpcHandler.h"
#include "platform/net/detail/Wire.h"

#include <cstddef>
#include <string>

namespace plat::detail {

/// What a connection remembers between requests.
struct TConnectionState {
    bool Bound = false;
    /// A login or a module.open has succeeded on this connection: it may send large frames.
    bool LoggedIn = false;
    /// The module bound by module.open.
    std::string Server;
    /// The client's address as the server sees it; empty when there is none (in process).
    std::string Peer;
};

class TDispatcher {
public:
    TDispatcher(IRpcHandler& handler, std::size_t maxMessageSize)
        : handler_(handler), maxSize_(maxMessageSize) {}

    /// The whole reply frame to a request payload. Never throws for anything the client sent or
    /// the handler did: those become error replies.
    std::string Handle(const TPayload& request, TConnectionState& state) const;

    std::size_t MaxMessageSize() const { return maxSize_; }

private:
    std::string Serve(const TRequest& req, TConnectionState& state) const;

    IRpcHandler& handler_;
    std::size_t maxSize_;
};

} // namespace plat::detail
