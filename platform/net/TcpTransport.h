#pragma once
/// The transport over TCP: framed JSON-RPC messages on a blocking socket with timeouts.

#include "platform/net/Transport.h"

#include <memory>

namespace plat {

/// Connects to Host:Port. Failures raise ETransportError with the operator's message:
/// "Servidor de aplicação inacessível (host:porta)." when the connection cannot be made,
/// "Tempo esgotado aguardando resposta do servidor de aplicação." when a reply takes longer than
/// ReadTimeoutMs, "Conexão com o servidor de aplicação interrompida." when the server closes the
/// connection, and "Resposta inválida do servidor de aplicação." for bytes that are not a reply.
class TTcpTransport : public ITransport {
public:
    explicit TTcpTransport(TTransportSettings settings);
    ~TTcpTransport() override;

    void Connect() override;
    bool IsOpen() const override;
    TLoginReply Login(const std::string& op, const std::string& password) override;
    void Logout(const std::string& token) override;
    void OpenModule(const std::string& token, const std::string& server) override;
    TCallReply Call(const std::string& token, const TCallRequest& request) override;
    void Close() noexcept override;

    /// The factory of TCP transports (the default of TNetConnection).
    static TTransportFactory Factory();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace plat
