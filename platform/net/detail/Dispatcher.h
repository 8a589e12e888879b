#pragma once
/// Serves one request payload: decodes it, calls the handler, encodes the reply. Shared by the
/// TCP server and the in-process transport so both behave alike.

#include "platform/net/RpcHandler.h"
#include "platform/net/detail/Wire.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace plat::detail {

/// What a connection remembers between requests.
struct TConnectionState {
    bool Bound = false;
    /// A login or a module.open has succeeded on this connection: it may send large frames.
    bool LoggedIn = false;
    /// The operator it logged in as (by a login or by the session of a module.open).
    std::string Operator;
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

    /// As Handle, except that a login is begun on the handler's own threads: Begin returns
    /// nothing and `done` gets the reply frame later, on any thread (and `state` is updated
    /// there, so the caller leaves it alone until then).
    std::optional<std::string> Begin(const TPayload& request, TConnectionState& state,
                                     std::function<void(std::string)> done) const;

    std::size_t MaxMessageSize() const { return maxSize_; }

private:
    /// The error reply to what a request's serving threw.
    static std::string ErrorReply(std::optional<std::uint64_t> id, std::exception_ptr error);
    std::string Serve(const TRequest& req, TConnectionState& state) const;
    /// Marks the connection logged in as the reply's operator; the reply frame.
    std::string LoggedIn(std::uint64_t id, const TLoginReply& reply, TConnectionState& state) const;

    IRpcHandler& handler_;
    std::size_t maxSize_;
};

} // namespace plat::detail
