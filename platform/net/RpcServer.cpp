#include "platform/net/RpcServer.h"

#include "platform/net/detail/Dispatcher.h"
#include "platform/net/detail/Texts.h"
#include "platform/net/detail/Wire.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace plat {
namespace {

using asio::ip::tcp;

// One client connection. Its socket and timer run on a strand, so the frame timeout and the
// reads never touch the socket at the same time; it reads one request, serves it on the thread
// that read it, writes the reply, and only then reads the next.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(tcp::socket socket, const detail::TDispatcher& dispatcher, int frameTimeoutMs)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), dispatcher_(dispatcher),
          frameTimeout_(frameTimeoutMs) {}

    void Start() { ReadHeader(); }

private:
    void ReadHeader() {
        asio::async_read(socket_, asio::buffer(header_),
                         [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                             if (!ec)
                                 self->ReadPayload();
                         });
    }

    void ReadPayload() {
        const std::uint32_t length = detail::ReadFrameLength(header_.data());
        const std::size_t max = dispatcher_.MaxMessageSize();
        if (length == 0 || length > max) {
            // The stream cannot be resynchronised after a refused length: answer, then close.
            reply_ = length == 0 ? detail::EncodeError(std::nullopt, rpc::kErrInvalidRequest,
                                                       detail::kInvalidRequestText)
                                 : detail::EncodeError(std::nullopt, rpc::kErrMessageTooLarge,
                                                       detail::TooLargeText(max));
            asio::async_write(socket_, asio::buffer(reply_),
                              [self = shared_from_this()](const asio::error_code&, std::size_t) {
                                  asio::error_code ignored;
                                  self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
                                  self->socket_.close(ignored);
                              });
            return;
        }
        timer_.expires_after(std::chrono::milliseconds(frameTimeout_));
        timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec) {
                asio::error_code ignored;
                self->socket_.close(ignored);
            }
        });
        asio::async_read(socket_, asio::buffer(payload_.Prepare(length), length),
                         [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                             self->timer_.cancel();
                             if (!ec)
                                 self->Serve();
                         });
    }

    void Serve() {
        reply_ = dispatcher_.Handle(payload_, state_);
        asio::async_write(socket_, asio::buffer(reply_),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              if (!ec)
                                  self->ReadHeader();
                          });
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    const detail::TDispatcher& dispatcher_;
    int frameTimeout_;
    std::array<unsigned char, rpc::kFrameHeaderSize> header_{};
    detail::TPayload payload_;
    std::string reply_;
    detail::TConnectionState state_;
};

} // namespace

struct TRpcServer::TImpl {
    TImpl(IRpcHandler& handler, TRpcServerSettings settings)
        : Settings(std::move(settings)), Dispatcher(handler, Settings.MaxMessageSize) {}

    void Accept() {
        Acceptor->async_accept(asio::make_strand(*Io), [this](const asio::error_code& ec,
                                                              tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !Acceptor->is_open())
                return;
            if (!ec) {
                asio::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<TSession>(std::move(socket), Dispatcher, Settings.FrameTimeoutMs)
                    ->Start();
            }
            Accept();
        });
    }

    TRpcServerSettings Settings;
    detail::TDispatcher Dispatcher;
    std::unique_ptr<asio::io_context> Io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> Work;
    std::unique_ptr<tcp::acceptor> Acceptor;
    std::vector<std::thread> Threads;
    std::uint16_t Port = 0;
};

TRpcServer::TRpcServer(IRpcHandler& handler, TRpcServerSettings settings)
    : impl_(std::make_unique<TImpl>(handler, std::move(settings))) {}

TRpcServer::~TRpcServer() {
    Stop();
}

void TRpcServer::Start() {
    if (impl_->Io)
        return;
    auto& s = impl_->Settings;
    auto io = std::make_unique<asio::io_context>(std::max(1, s.Workers));
    auto acceptor = std::make_unique<tcp::acceptor>(*io);
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(s.Address), s.Port);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(tcp::acceptor::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen(asio::socket_base::max_listen_connections);
    } catch (const std::exception& e) {
        throw EOperatorError("Não foi possível escutar em " + s.Address + ":" +
                             std::to_string(s.Port) + " (" + e.what() + ").");
    }
    impl_->Port = acceptor->local_endpoint().port();
    impl_->Io = std::move(io);
    impl_->Acceptor = std::move(acceptor);
    impl_->Work.emplace(asio::make_work_guard(*impl_->Io));
    impl_->Accept();
    for (int i = 0; i < std::max(1, s.Workers); ++i)
        impl_->Threads.emplace_back([io = impl_->Io.get()] {
            // Handlers catch what the client or the handler did; this only keeps a worker alive
            // if something unforeseen (an allocation failure) escapes one connection's handler.
            for (;;) {
                try {
                    io->run();
                    return;
                } catch (...) {
                }
            }
        });
}

void TRpcServer::Stop() {
    if (!impl_->Io)
        return;
    impl_->Work.reset();
    impl_->Io->stop();
    for (auto& t : impl_->Threads)
        t.join();
    impl_->Threads.clear();
    // Destroying the context destroys the sessions still waiting, closing their sockets.
    impl_->Acceptor.reset();
    impl_->Io.reset();
    impl_->Port = 0;
}

std::uint16_t TRpcServer::Port() const {
    return impl_->Port;
}

} // namespace plat
