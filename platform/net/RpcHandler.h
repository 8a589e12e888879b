#pragma once
/// What the application server implements to answer the protocol of platform/net/Protocol.h.

#include "platform/net/Transport.h"

#include <exception>
#include <functional>
#include <string>

namespace plat {

/// The module a call is made on, as bound to its connection by module.open.
struct TCallContext {
    std::string Token;
    std::string Server;
};

/// What a login came to: its reply, or what refused it.
struct TLoginOutcome {
    TLoginReply Reply;
    std::exception_ptr Error;
};

/// The server's behaviour. TRpcServer calls it from several worker threads at once, so an
/// implementation must be thread-safe. Any exception becomes an error reply: ERemoteError with
/// its code and message, another EOperatorError with kErrServer and its message, anything else
/// with kErrServer and a message naming an internal failure.
class IRpcHandler {
public:
    virtual ~IRpcHandler() = default;

    /// Checks the operator's login and opens a session; a refusal throws ERemoteError
    /// (kErrServer) with the reason. `peer`: the client's address as the connection shows it
    /// (behind a proxy, the proxy's), empty when there is none.
    virtual TLoginReply Login(const std::string& op, const std::string& password,
                              const std::string& peer) = 0;
    /// Login without holding the caller's thread while it waits: `done` is called exactly once,
    /// on any thread, perhaps before this returns. The TCP server begins logins this way, so
    /// logins queued for their password checks hold no request worker. By default it runs Login
    /// at once.
    virtual void BeginLogin(const std::string& op, const std::string& password,
                            const std::string& peer, std::function<void(TLoginOutcome)> done) {
        TLoginOutcome outcome;
        try {
            outcome.Reply = Login(op, password, peer);
        } catch (...) {
            outcome.Error = std::current_exception();
        }
        done(std::move(outcome));
    }
    /// Ends the session of the token; an unknown or expired token is no error.
    virtual void Logout(const std::string& token) = 0;
    /// Accepts the module name for a connection, or throws ERemoteError: kErrModuleRefused for an
    /// unknown name, kErrSessionExpired for an unknown or expired token (which it slides on
    /// success). Returns the session's operator, whom the connection is charged to.
    virtual std::string OpenModule(const std::string& token, const std::string& server) = 0;
    /// Runs a method of the bound module. Checks and slides the token as OpenModule does; an
    /// unknown method is refused with ERemoteError (kErrServer). Only indexes listed in
    /// request.ByRef may appear in the reply's ByRef.
    virtual TCallReply Call(const TCallContext& context, const TCallRequest& request) = 0;
};

} // namespace plat
