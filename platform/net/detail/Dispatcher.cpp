/*
 * Turns a request payload into a reply frame and keeps the connection's state in step with what
 * the handler accepted. Begin decodes, then either hands a login to the handler with a callback or
 * runs Serve at once; Handle is Begin without a callback, so its logins are served synchronously
 * too. Exceptions from Serve, or from a login's outcome, go through ErrorReply, which picks the
 * error code by exception type.
 */
#include "platform/net/detail/Dispatcher.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"

#include <algorithm>

namespace plat::detail {

std::string TDispatcher::ErrorReply(std::optional<std::uint64_t> id, std::exception_ptr error) {
    try {
        // Rethrown so the catch clauses can recover the type; the first match wins, so
        // std::exception has to come after the specific ones.
        std::rethrow_exception(error);
    } catch (const ERemoteError& e) {
        return EncodeError(id, e.Code(), e.what());
    } catch (const EMessageTooLarge& e) {
        // Also reached when a result outgrows maxSize_ while being encoded: the client gets this
        // short error in its place.
        return EncodeError(id, rpc::kErrMessageTooLarge, e.what());
    } catch (const EOperatorError& e) {
        return EncodeError(id, rpc::kErrServer, e.what());
    } catch (const EDatabaseFailure& e) {
        return EncodeError(id, rpc::kErrServer, PersonText(e));
    } catch (const std::exception& e) {
        return EncodeError(id, rpc::kErrServer, std::string(kInternalErrorText) + e.what());
    } catch (...) {
        return EncodeError(id, rpc::kErrServer,
                           std::string(kInternalErrorText) + "falha desconhecida.");
    }
}

namespace {
// Parsers belong to the thread, so the release has to happen on the one that decoded; a destructor
// covers every way out of Begin.
struct TReleaseParser {
    ~TReleaseParser() { ReleaseParserMemory(); }
};
} // namespace

std::optional<std::string> TDispatcher::Begin(const TPayload& request, TConnectionState& state,
                                              std::function<void(std::string)> done) const {
    TReleaseParser release;
    TRequest req;
    try {
        req = DecodeRequest(request);
    } catch (const ERequestError& e) {
        return EncodeError(e.Id, e.Code, e.Message);
    } catch (const std::exception& e) {
        // A value that decodes but cannot be held (an impossible date, say) is the client's fault.
        return EncodeError(std::nullopt, rpc::kErrInvalidParams, kInvalidParamsText);
    }
    if (req.Method == TRequest::Kind::Login && done) {
        // The callback holds state by reference, so the connection state has to outlive the login;
        // the id is copied because req ends with this call.
        handler_.BeginLogin(req.Operator, req.Password, state.Peer,
                            [this, id = req.Id, &state, done = std::move(done)](TLoginOutcome o) {
                                std::string reply;
                                try {
                                    if (o.Error)
                                        std::rethrow_exception(o.Error);
                                    reply = LoggedIn(id, o.Reply, state);
                                } catch (...) {
                                    reply = ErrorReply(id, std::current_exception());
                                }
                                // Outside the try, so an exception from done itself is not
                                // answered with a second reply.
                                done(std::move(reply));
                            });
        return std::nullopt;
    }
    try {
        return Serve(req, state);
    } catch (...) {
        return ErrorReply(req.Id, std::current_exception());
    }
}

std::string TDispatcher::Handle(const TPayload& request, TConnectionState& state) const {
    // Dereferencing is valid because Begin returns nullopt only when given a callback, and nullptr
    // makes an empty one.
    return *Begin(request, state, nullptr);
}

std::string TDispatcher::LoggedIn(std::uint64_t id, const TLoginReply& reply,
                                  TConnectionState& state) const {
    state.LoggedIn = true;
    state.Operator = reply.Operator;
    return EncodeLoginResult(id, reply, maxSize_);
}

std::string TDispatcher::Serve(const TRequest& req, TConnectionState& state) const {
    switch (req.Method) {
    case TRequest::Kind::Login: {
        return LoggedIn(req.Id, handler_.Login(req.Operator, req.Password, state.Peer), state);
    }
    case TRequest::Kind::Logout:
        handler_.Logout(req.Token);
        return EncodeOpenResult(req.Id, maxSize_);
    case TRequest::Kind::Open:
        // A refused open unbinds: the connection must not keep serving a module the client
        // no longer asked for.
        state.Bound = false;
        state.Server.clear();
        // Throws on refusal, which leaves the connection unbound with an empty Server; the lines
        // after it run only for an accepted module.
        state.Operator = handler_.OpenModule(req.Token, req.Server);
        state.Bound = true;
        state.LoggedIn = true;
        state.Server = req.Server;
        return EncodeOpenResult(req.Id, maxSize_);
    case TRequest::Kind::Call: {
        if (!state.Bound)
            throw ERemoteError(rpc::kErrModuleRefused, kModuleNotOpenText);
        // The module comes from the connection's state, not from the request: a call reaches only
        // what the last successful open bound.
        TCallReply reply = handler_.Call(TCallContext{req.Token, state.Server}, req.Call);
        // The search needs ByRef sorted, which DecodeRequest ensures. With arguments 0 and 2
        // passed by reference, a handler returning a value for 1 ends in an internal error reply.
        for (const auto& entry : reply.ByRef)
            if (!std::binary_search(req.Call.ByRef.begin(), req.Call.ByRef.end(), entry.first))
                throw std::logic_error("valor por referência para o argumento " +
                                       std::to_string(entry.first) +
                                       ", que não foi passado por referência.");
        return EncodeCallResult(req.Id, reply, maxSize_);
    }
    }
    throw std::logic_error("método sem tratamento.");
}

} // namespace plat::detail
