#pragma once
/// The connection of a screen to a remote data module on the application server.

#include "platform/net/RemoteValue.h"
#include "platform/net/Transport.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

class ERemoteError;

/// One positional argument of a remote call: a value, or a text variable of the caller passed by
/// reference (its text is sent, and the server's new value for it, if any, is written back).
class TArg {
public:
    explicit TArg(TRemoteValue value) : v_(std::move(value)) {}
    explicit TArg(std::string* variable) : v_(variable) {}

    bool IsRef() const { return std::holds_alternative<std::string*>(v_); }
    /// The variable of a by-reference argument (nullptr for a value).
    std::string* Variable() const { return IsRef() ? std::get<std::string*>(v_) : nullptr; }
    /// The value sent: the value itself, or the variable's current text.
    TRemoteValue Value() const;

private:
    std::variant<TRemoteValue, std::string*> v_;
};

/// The empty argument.
TArg Arg();
TArg Arg(std::string_view text);
TArg Arg(const char* text);
TArg Arg(const std::string& text);
TArg Arg(double number);
TArg Arg(TDateTime date);
/// A field or parameter value: Null is sent empty.
TArg Arg(const TValue& value);
TArg Arg(TRemoteValue value);
/// A data or change packet given as JSON; an empty text sends the empty value, which is how "no
/// changes" travels.
TArg PacketArg(std::string json);
/// The caller's text variable by reference; it must outlive the call.
TArg Ref(std::string& variable);

/// A connection to a remote data module, reached by host and port and named by ServerName.
///
/// SetConnected(true) runs BeforeConnect (every time, so the handler can supply host and port
/// afresh), connects, and opens the module with Token. When that fails and ThrowException is
/// false, the failure is kept in LastConnectError() and the connection stays closed; otherwise
/// it is thrown. Call connects first when not connected. Every call carries a retry key of its
/// own (platform/net/Protocol.h): when the connection fails on the way, Call connects again
/// (running BeforeConnect) and sends the identical request, key included, once; the server applies
/// a write only once per key. A second failure throws ETransportError (the connection is closed
/// and the next call connects again); an error reply throws ERemoteError. Used from one thread
/// (the screens' thread).
class TNetConnection {
public:
    using TEvent = std::function<void(TNetConnection&)>;

    TNetConnection();
    ~TNetConnection();
    TNetConnection(const TNetConnection&) = delete;
    TNetConnection& operator=(const TNetConnection&) = delete;

    // ---- properties (read at every connect)
    const std::string& Host() const { return settings_.Host; }
    void SetHost(std::string host) { settings_.Host = std::move(host); }
    int Port() const { return settings_.Port; }
    void SetPort(int port) { settings_.Port = port; }
    /// Name of the remote data module, presented at module.open.
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string name) { serverName_ = std::move(name); }
    /// Session token from the login, presented at module.open and on every call.
    const std::string& Token() const { return token_; }
    void SetToken(std::string token) { token_ = std::move(token); }
    /// False keeps a failed SetConnected(true) quiet; calls still throw. True by default.
    bool ThrowException() const { return throwException_; }
    void SetThrowException(bool value) { throwException_ = value; }
    int ConnectTimeoutMs() const { return settings_.ConnectTimeoutMs; }
    void SetConnectTimeoutMs(int ms) { settings_.ConnectTimeoutMs = ms; }
    int ReadTimeoutMs() const { return settings_.ReadTimeoutMs; }
    void SetReadTimeoutMs(int ms) { settings_.ReadTimeoutMs = ms; }
    std::size_t MaxMessageSize() const { return settings_.MaxMessageSize; }
    void SetMaxMessageSize(std::size_t bytes) { settings_.MaxMessageSize = bytes; }
    /// How transports are made; TCP by default. Takes effect at the next connect.
    void SetTransportFactory(TTransportFactory factory);

    // ---- state
    bool Connected() const;
    /// True connects (see the class comment), false closes; setting the current state again
    /// does nothing.
    void SetConnected(bool connected);
    /// The operator's message of the last connect that failed quietly; empty after a success.
    const std::string& LastConnectError() const { return lastConnectError_; }

    /// Calls a method of the remote module by name. By-reference arguments receive the server's
    /// new values when the call succeeds; on failure the caller's variables are left as they were.
    TRemoteValue Call(std::string_view method, std::vector<TArg> args);

    // ---- events
    /// Runs before every connect; the usual place to set Host and Port.
    TEvent BeforeConnect;
    /// Runs after a connect succeeded and the module was opened.
    TEvent AfterConnect;

private:
    /// Resends a write whose outcome the server could not learn, with its key, until an answer
    /// other than "unknown" comes (or 30 s pass: then that "unknown" is thrown).
    TCallReply ResendUntilKnown(const TCallRequest& request, const ERemoteError& first);
    void Connect();
    void Disconnect() noexcept;

    TTransportSettings settings_;
    std::string serverName_;
    std::string token_;
    bool throwException_ = true;
    std::string lastConnectError_;
    TTransportFactory factory_;
    std::unique_ptr<ITransport> transport_;
    /// Retry keys: a random prefix for this connection object and a counter.
    std::string keyPrefix_;
    unsigned long long keyCount_ = 0;
};

/// Logs the operator in on the server at the settings' host and port (session.login) on a
/// connection of its own, closed afterwards. Returns the token and the operator's code and name,
/// or throws: ERemoteError with the server's reason, ETransportError when it cannot be reached.
TLoginReply LoginToServer(const TTransportSettings& settings, const std::string& op,
                          const std::string& password, const TTransportFactory& factory = {});

/// The password kept in a file: its first line. Throws EOperatorError when the file cannot be
/// read or when others than its owner may read it (a password others can read is not kept
/// secret).
std::string ReadPasswordFile(const std::string& path);

/// Ends the session of `token` on the server (session.logout) on a connection of its own, within
/// a few seconds at most. Never throws: a server that cannot be reached lets the session expire
/// on its own.
void LogoutFromServer(const TTransportSettings& settings, const std::string& token,
                      const TTransportFactory& factory = {}) noexcept;

} // namespace plat
