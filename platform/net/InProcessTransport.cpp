/*
 * Lets a client talk to an RPC handler in the same process, through the same framing and size
 * limit as a networked connection. Each request method gives the codec two callables: Trip, which
 * carries one frame to the dispatcher and brings back the reply, and Broken, which marks the
 * connection closed. Both work on the shared Open flag, so Connect has to come before any request,
 * and again after a close.
 */
#include "platform/net/InProcessTransport.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/ClientCodec.h"
#include "platform/net/detail/Dispatcher.h"
#include "platform/net/detail/Texts.h"

namespace plat {

struct TInProcessTransport::TImpl {
    // The dispatcher and codec read the limit from the Settings member, since the parameter has
    // been moved from by then. Settings must therefore stay declared before them.
    TImpl(IRpcHandler& handler, TTransportSettings settings)
        : Settings(std::move(settings)), Dispatcher(handler, Settings.MaxMessageSize),
          Codec(Settings.MaxMessageSize) {}

    TTransportSettings Settings;
    detail::TDispatcher Dispatcher;
    detail::TClientCodec Codec;
    detail::TConnectionState State;
    detail::TPayload Request;
    bool Open = false;

    // The same trip as over TCP without the socket: the server's side decodes the request frame
    // and frames its reply, and the reply's size is checked as a receiving socket would.
    auto Trip() {
        return [this](const std::string& frame, detail::TPayload& reply) {
            if (!Open)
                throw ETransportError(detail::kDroppedText);
            Request.Assign(detail::FramePayload(frame));
            // The answer needs a named variable: payload is a view into it and is read until the
            // reply has been assigned.
            const std::string answer = Dispatcher.Handle(Request, State);
            const std::string_view payload = detail::FramePayload(answer);
            // A reply of exactly the limit passes. A larger one closes the connection before
            // throwing, so later trips fail as dropped until Connect is called.
            if (payload.size() > Settings.MaxMessageSize) {
                Open = false;
                throw ETransportError(detail::TooLargeText(Settings.MaxMessageSize));
            }
            reply.Assign(payload);
        };
    }
    auto Broken() {
        return [this] { Open = false; };
    }
};

TInProcessTransport::TInProcessTransport(IRpcHandler& handler, TTransportSettings settings)
    : impl_(std::make_unique<TImpl>(handler, std::move(settings))) {}

TInProcessTransport::~TInProcessTransport() = default;

void TInProcessTransport::Connect() {
    // Connecting while open must change nothing, or the reset below would wipe the state of a live
    // connection.
    if (impl_->Open)
        return;
    impl_->State = {};
    impl_->Codec.Reset();
    impl_->Open = true;
}

bool TInProcessTransport::IsOpen() const {
    return impl_->Open;
}

TLoginReply TInProcessTransport::Login(const std::string& op, const std::string& password) {
    return impl_->Codec.Login(impl_->Trip(), impl_->Broken(), op, password);
}

void TInProcessTransport::Logout(const std::string& token) {
    impl_->Codec.Logout(impl_->Trip(), impl_->Broken(), token);
}

void TInProcessTransport::OpenModule(const std::string& token, const std::string& server) {
    impl_->Codec.OpenModule(impl_->Trip(), impl_->Broken(), token, server);
}

TCallReply TInProcessTransport::Call(const std::string& token, const TCallRequest& request) {
    return impl_->Codec.Call(impl_->Trip(), impl_->Broken(), token, request);
}

void TInProcessTransport::Close() noexcept {
    // Clears just the flag; the old connection state remains until the next Connect replaces it.
    impl_->Open = false;
}

// The factory holds the handler by reference, so the handler must outlive it. Each transport gets
// its own copy of the settings.
TTransportFactory TInProcessTransport::Factory(IRpcHandler& handler) {
    return [&handler](const TTransportSettings& s) {
        return std::make_unique<TInProcessTransport>(handler, s);
    };
}

} // namespace plat
