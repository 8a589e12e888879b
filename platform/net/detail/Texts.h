/*
 * Plain constants serve the fixed messages, while inline functions build those that carry a host,
 * port or size. Several are sent inside JSON replies, so the literals have to stay valid UTF-8.
 */
#pragma once
/// The operator's messages of the network layer, in one place so client and server say the same.

#include <string>

namespace plat::detail {

// One text for every way connecting can fail: a port out of range, a name that does not resolve,
// or no address accepting in time.
inline std::string UnreachableText(const std::string& host, int port) {
    return "Servidor de aplicação inacessível (" + host + ":" + std::to_string(port) + ").";
}
inline constexpr const char* kTimeoutText =
    "Tempo esgotado aguardando resposta do servidor de aplicação.";
inline constexpr const char* kDroppedText = "Conexão com o servidor de aplicação interrompida.";
inline constexpr const char* kInvalidReplyText = "Resposta inválida do servidor de aplicação.";
inline constexpr const char* kParseErrorText =
    "Mensagem malformada recebida pelo servidor de aplicação.";
inline constexpr const char* kInvalidRequestText =
    "Requisição inválida recebida pelo servidor de aplicação.";
inline constexpr const char* kInvalidParamsText =
    "Parâmetros inválidos na requisição ao servidor de aplicação.";
inline constexpr const char* kModuleNotOpenText = "Módulo remoto não aberto nesta conexão.";
inline constexpr const char* kUnknownMethodText = "Método desconhecido no servidor de aplicação.";
inline constexpr const char* kTooManyConnectionsText =
    "Servidor de aplicação com o número máximo de conexões; tente novamente em instantes.";
inline constexpr const char* kServerBusyText =
    "Servidor de aplicação sem memória livre para a mensagem; tente novamente em instantes.";
// The number shown is the limit, not the size the message would have reached.
inline std::string DecodedTooLargeText(std::size_t maxSize) {
    return "Mensagem com valores demais: decodificada excederia o máximo permitido (" +
           std::to_string(maxSize) + " bytes).";
}
// A prefix: callers append the detail directly, so the trailing colon and space are part of it.
inline constexpr const char* kInternalErrorText = "Erro interno do servidor de aplicação: ";

} // namespace plat::detail
