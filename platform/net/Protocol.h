#pragma once
/// The wire protocol between the desktop module and the application server.
///
/// Transport
/// ---------
/// JSON-RPC 2.0 over one TCP connection. Every message, in both directions, is one frame:
///
///     4 bytes   payload length in bytes, unsigned, big-endian
///     N bytes   the payload: one JSON object, UTF-8
///
/// A length of 0 or above the maximum message size (a setting of both ends, kDefaultMaxMessageSize
/// by default) is refused. The server answers a frame whose length is refused with an error reply
/// (id null; code kErrMessageTooLarge, or kErrInvalidRequest for 0) and closes that connection,
/// since the rest of the stream can no longer be trusted. A reply that would exceed the maximum
/// is replaced by an error reply kErrMessageTooLarge. A frame whose payload is not valid JSON, or
/// not a request, gets an error reply (kErrParse or kErrInvalidRequest, id null when unknown) and
/// the connection stays open. One request is answered before the next one is read: a client sends a
/// request and waits for its reply, so replies come in the order of the requests. The reply carries
/// the request's "id"; a reply with another id is a protocol fault and the client drops the
/// connection.
///
/// Request and reply envelopes (JSON-RPC 2.0, notifications and batches are not used):
///
///     {"jsonrpc":"2.0","id":7,"method":"module.call","params":{...}}
///     {"jsonrpc":"2.0","id":7,"result":...}
///     {"jsonrpc":"2.0","id":7,"error":{"code":1,"message":"Empresa não cadastrada."}}
///
/// "id" is a non-negative integer chosen by the client (it counts up per connection). Members are
/// looked up by name, in any order; unknown members are ignored.
///
/// Values
/// ------
/// Every argument, result value and by-reference value is a typed wrapper object:
///
///     {"t":"empty"}
///     {"t":"text","v":"01"}
///     {"t":"number","v":1.5}                  finite numbers only
///     {"t":"date","v":"2026-03-15T00:00:00"}  ISO-8601, ".zzz" added when there are milliseconds
///     {"t":"packet","v":{"fields":[...],"rows":[...]}}
///
/// A packet is a data packet or a change packet (platform/data/Packet.h) embedded as a JSON object,
/// never as an escaped string, so the receiver takes it out as it stands and decodes it once.
///
/// Methods
/// -------
/// session.login   params {"operator": text, "password": text}
///                 result {"token": text, "operator": text, "name": text}
///     Opens a session for the operator. The token identifies the session in every later request.
///     A refused login is an error kErrServer with the reason for the operator.
///
/// session.logout  params {"token": text}
///                 result true
///     Ends the session: the token is refused from then on, by every server process. An unknown
///     or expired token is no error (the session is over either way).
///
/// module.open     params {"token": text, "server": text}
///                 result true
///     Binds this TCP connection to the remote data module named by "server" (for the module,
///     "Zep00700.rdmTransferContabil"). Any other name is refused with kErrModuleRefused; an
///     unknown or expired token with kErrSessionExpired. A connection may be bound again (the last
///     binding holds).
///
/// module.call     params {"token": text, "method": text, "args": [value, ...],
///                         "byref": [index, ...], "key": text}
///                 result {"value": value, "byref": {"index": value, ...}}
///     Calls a method of the bound module by name with positional arguments. "byref" lists the
///     0-based indexes of the arguments passed by reference; the reply's "byref" object holds,
///     under the index written as a decimal text, the new value of those the server changed (an
///     index the server leaves out keeps the caller's value). An index in a reply that was not
///     passed by reference makes the reply invalid. The "value" is the method's result: a packet, a
///     number, a text or empty. Called before module.open on this connection: kErrModuleRefused.
///
/// For example, GetItBem with the company, the operation number and a text by reference:
///
///     {"jsonrpc":"2.0","id":12,"method":"module.call","params":{"token":"3f9c...",
///      "method":"GetItBem","args":[{"t":"text","v":"01"},{"t":"text","v":"000123"},
///      {"t":"text","v":"TC"}],"byref":[2]}}
///     {"jsonrpc":"2.0","id":12,"result":{"value":{"t":"packet","v":{"fields":[...],"rows":[...]}},
///      "byref":{"2":{"t":"text","v":"R"}}}}
///
/// Retried writes
/// --------------
/// A client whose connection drops after it sent a call cannot know whether the call ran. So each
/// call carries a "key" (at most 64 characters) that the client makes unique within its session;
/// it is not the "id", which starts again on every connection. After a lost reply the client
/// connects again and sends the identical request, key included, once. The server records the
/// key of every write (the methods named Set...) with the method and a fingerprint of its
/// arguments, in the write's own transaction: a repeated key is answered with the first outcome
/// and applies nothing again, and the same key with another method or other arguments is refused
/// (kErrServer). A refused write records nothing, so its repeat runs afresh. A repeat that arrives
/// while the first call still runs waits for it. Reads ignore the key: running one twice is
/// harmless. "key" may be left out; such a call is never recognised as a repeat. A session holds
/// a bounded number of keys (20,000 by default): past it a new keyed write is refused (kErrServer)
/// and a repeat of a held key is still answered. Keys are kept while their session lives and for
/// a resend window after it ended (120 s by default), longer than a client takes to resend.
/// When a write's commit broke off (the database lost during COMMIT) the server looks for the
/// key on another connection before it answers; when it cannot tell either, the reply is an
/// error kErrOutcomeUnknown, and the client resends the identical request once the server
/// answers again.
///
/// Behind a balancer
/// -----------------
/// A server started to expect it reads the PROXY protocol's version 2 header first on every
/// connection, before any frame (and before a TLS handshake): the client address it names is the
/// one the server counts connections, buffers and failed logins by. kProxyLocalHeader is the
/// header of a connection made by the balancer itself (its health check).
///

/// Sessions
/// --------
/// A token expires after a period without requests; every request that presents it (module.open
/// and module.call) slides the expiry forward. It ends earlier with session.logout, and when the
/// operator's password changes or the operator is disabled. Repeated failed logins of one
/// operator, or from one client address, are refused for a growing while before the password is
/// even checked.
///
/// Limits
/// ------
/// Until a session.login or a module.open has succeeded on it, a connection may send frames of
/// 64 KiB at most and must succeed within a short time (10 s by default), or it is closed. The
/// server bounds its connections and the bytes it holds for unfinished requests and untaken
/// replies; a connection it cannot take is answered with an error reply (id null, kErrServer)
/// and closed. A reply the client does not read within the frame timeout closes the connection.
/// An error reply names at most 40 characters of any value the request carried (an argument, a
/// packet's field or value, the method's name), the rest cut and marked with "…" (plat::Shown).
/// Keeping and checking tokens is the server's handler's work (IRpcHandler); the framing,
/// envelopes and binding are TRpcServer's.
///
/// Errors
/// ------
/// The code says who failed; the message is always a text for the operator (Portuguese), shown as
/// it stands. The client raises every error reply as ERemoteError: it ends the operator's action
/// and never reaches the calling code as a value.

#include <cstddef>
#include <cstdint>

namespace plat::rpc {

/// The PROXY protocol (v2) header of a connection a balancer makes itself (its health check).
inline constexpr char kProxyLocalHeader[] =
    "\x0D\x0A\x0D\x0A\x00\x0D\x0A\x51\x55\x49\x54\x0A\x20\x00\x00\x00";
inline constexpr std::size_t kProxyLocalHeaderSize = 16;

/// Maximum size of one frame's payload unless configured otherwise: 64 MiB.
inline constexpr std::size_t kDefaultMaxMessageSize = 64u * 1024u * 1024u;

/// Size of the frame's length prefix.
inline constexpr std::size_t kFrameHeaderSize = 4;

/// The payload is not valid JSON.
inline constexpr int kErrParse = -32700;
/// The payload is JSON but not a request of this protocol (missing or mistyped members).
inline constexpr int kErrInvalidRequest = -32600;
/// The method is not one of session.login, session.logout, module.open, module.call.
inline constexpr int kErrMethodNotFound = -32601;
/// The method's params are missing or mistyped.
inline constexpr int kErrInvalidParams = -32602;
/// The server refused or failed the request; the message says why, for the operator.
inline constexpr int kErrServer = 1;
/// The session token is unknown or has expired: the operator must log in again.
inline constexpr int kErrSessionExpired = 2;
/// The remote data module is unknown, or no module is bound to this connection.
inline constexpr int kErrModuleRefused = 3;
/// The frame's length, or the reply's, is above the maximum message size.
inline constexpr int kErrMessageTooLarge = 4;
/// A write's commit broke off and the server could not learn whether it was stored: the client
/// resends the same request, key included, which answers with the real outcome.
inline constexpr int kErrOutcomeUnknown = 5;

/// Method names of the envelope.
inline constexpr const char* kMethodLogin = "session.login";
inline constexpr const char* kMethodLogout = "session.logout";
inline constexpr const char* kMethodOpen = "module.open";
inline constexpr const char* kMethodCall = "module.call";

} // namespace plat::rpc
