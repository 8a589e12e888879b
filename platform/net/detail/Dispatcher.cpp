#include "platform/net/detail/Dispatcher.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"

#include <algorithm>

namespace plat::detail {

std::string TDispatcher::Handle(const TPayload& request, TConnectionState& state) const {
    struct TRelease {
        ~TRelease() { ReleaseParserMemory(); }
    } release;
    TRequest req;
    try {
        req = DecodeRequest(request);
    } catch (const ERequestError& e) {
        return EncodeError(e.Id, e.Code, e.Message);
    } catch (const std::exception& e) {
        // A value that decodes but cannot be held (an impossible date, say) is the client's fault.
        return EncodeError(std::nullopt, rpc::kErrInvalidParams, kInvalidParamsText);
    }
    try {
        return Serve(req, state);
    } catch (const ERemoteError& e) {
        return EncodeError(req.Id, e.Code(), e.what());
    } catch (const EMessageTooLarge& e) {
        return EncodeError(req.Id, rpc::kErrMessageTooLarge, e.what());
    } catch (const EOperatorError& e) {
        return EncodeError(req.Id, rpc::kErrServer, e.what());
    } catch (const EDatabaseFailure& e) {
        return EncodeError(req.Id, rpc::kErrServer, PersonText(e));
    } catch (const std::exception& e) {
        return EncodeError(req.Id, rpc::kErrServer, std::string(kInternalErrorText) + e.what());
    } catch (...) {
        return EncodeError(req.Id, rpc::kErrServer,
                           std::string(kInternalErrorText) + "falha desconhecida.");
    }
}

std::string TDispatcher::Serve(const TRequest& req, TConnectionState& state) const {
    switch (req.Method) {
    case TRequest::Kind::Login: {
        const TLoginReply reply = handler_.Login(req.Operator, req.Password, state.Peer);
        state.LoggedIn = true;
        return EncodeLoginResult(req.Id, reply, maxSize_);
    }
    case TRequest::Kind::Logout:
        handler_.Logout(req.Token);
        return EncodeOpenResult(req.Id, maxSize_);
    case TRequest::Kind::Open:
        // A refused open unbinds: the connection must not keep serving a module the client
        // no longer asked for.
        state.Bound = false;
        state.Server.clear();
        handler_.OpenModule(req.Token, req.Server);
        state.Bound = true;
        state.LoggedIn = true;
        state.Server = req.Server;
        return EncodeOpenResult(req.Id, maxSize_);
    case TRequest::Kind::Call: {
        if (!state.Bound)
            throw ERemoteError(rpc::kErrModuleRefused, kModuleNotOpenText);
        TCallReply reply = handler_.Call(TCallContext{req.Token, state.Server}, req.Call);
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
