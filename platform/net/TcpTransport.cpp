/*
 * Carries the client's session and module calls over one blocking TCP socket. Each request method
 * hands the codec two callables: one sends the encoded frame and reads the reply, the other closes
 * the socket when that reply cannot be decoded. Connect must succeed first, since requests never
 * reconnect by themselves.
 */
#include "platform/net/TcpTransport.h"

#include "platform/net/RemoteError.h"
#include "platform/net/detail/ClientCodec.h"
#include "platform/net/detail/ClientSocket.h"
#include "platform/net/detail/Texts.h"

namespace plat {

struct TTcpTransport::TImpl {
    explicit TImpl(TTransportSettings s) : Settings(std::move(s)), Codec(Settings.MaxMessageSize) {}

    // Must stay declared before Codec, whose initializer reads Settings.MaxMessageSize.
    TTransportSettings Settings;
    detail::TClientSocket Socket;
    detail::TClientCodec Codec;

    // Failures inside Send and ReceiveFrame have already closed the socket.
    auto Trip() {
        return [this](const std::string& frame, detail::TPayload& reply) {
            if (!Socket.IsOpen())
                throw ETransportError(detail::kDroppedText);
            // Sending and receiving each get the full ReadTimeoutMs, so at the default 60000 one
            // call may take nearly 120 seconds.
            Socket.Send(frame, Settings.ReadTimeoutMs);
            Socket.ReceiveFrame(reply, Settings.MaxMessageSize, Settings.ReadTimeoutMs);
        };
    }
    auto Broken() {
        return [this] { Socket.Close(); };
    }
};

TTcpTransport::TTcpTransport(TTransportSettings settings)
    : impl_(std::make_unique<TImpl>(std::move(settings))) {}

TTcpTransport::~TTcpTransport() = default;

void TTcpTransport::Connect() {
    if (impl_->Socket.IsOpen())
        return;
    const auto& s = impl_->Settings;
    impl_->Socket.Connect(s.Host, s.Port, s.ConnectTimeoutMs);
    // Has to precede any frame, as the peer reads these bytes first.
    if (!s.Preamble.empty())
        impl_->Socket.Send(s.Preamble, s.ConnectTimeoutMs);
    // Request ids restart at 1 on each new connection; the early return above keeps the count
    // going on an open one.
    impl_->Codec.Reset();
}

bool TTcpTransport::IsOpen() const {
    return impl_->Socket.IsOpen();
}

TLoginReply TTcpTransport::Login(const std::string& op, const std::string& password) {
    return impl_->Codec.Login(impl_->Trip(), impl_->Broken(), op, password);
}

void TTcpTransport::Logout(const std::string& token) {
    impl_->Codec.Logout(impl_->Trip(), impl_->Broken(), token);
}

void TTcpTransport::OpenModule(const std::string& token, const std::string& server) {
    impl_->Codec.OpenModule(impl_->Trip(), impl_->Broken(), token, server);
}

TCallReply TTcpTransport::Call(const std::string& token, const TCallRequest& request) {
    return impl_->Codec.Call(impl_->Trip(), impl_->Broken(), token, request);
}

void TTcpTransport::Close() noexcept {
    impl_->Socket.Close();
}

TTransportFactory TTcpTransport::Factory() {
    return [](const TTransportSettings& s) { return std::make_unique<TTcpTransport>(s); };
}

} // namespace plat
