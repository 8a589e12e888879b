#pragma once
/// A transport that runs calls in this process, for tests and the one-process demo.

#include "platform/net/RpcHandler.h"
#include "platform/net/Transport.h"

#include <memory>

namespace plat {

/// Hands each request to an IRpcHandler directly, but as the TCP transport would: the request is
/// encoded into its wire message, decoded and dispatched by the server's own code, and the reply
/// makes the same trip back. Values therefore arrive with the types, limits and errors they have
/// over TCP (a date comes back as a date, an oversize message is refused). Each transport is one
/// "connection" with its own bound module.
class TInProcessTransport : public ITransport {
public:
    /// The handler must outlive the transport.
    TInProcessTransport(IRpcHandler& handler, TTransportSettings settings = {});
    ~TInProcessTransport() override;

    void Connect() override;
    bool IsOpen() const override;
    TLoginReply Login(const std::string& op, const std::string& password) override;
    void Logout(const std::string& token) override;
    void OpenModule(const std::string& token, const std::string& server) override;
    TCallReply Call(const std::string& token, const TCallRequest& request) override;
    void Close() noexcept override;

    /// A factory of in-process transports on one handler (which must outlive them).
    static TTransportFactory Factory(IRpcHandler& handler);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace plat
