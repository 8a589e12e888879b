#pragma once
/// The client's side of a connection to the application server, and the messages it carries.

#include "platform/net/Protocol.h"
#include "platform/net/RemoteValue.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

/// A call of a remote method by name with positional arguments.
struct TCallRequest {
    std::string Method;
    std::vector<TRemoteValue> Args;
    /// 0-based indexes into Args of the arguments passed by reference, ascending, no repeats.
    std::vector<std::size_t> ByRef;
    /// The retry key of the call ("key" in module.call), unique within the session; empty for
    /// none. A resent call carries the same key.
    std::string Key = {};
};

/// The reply to a call: the method's value and the new values of by-reference arguments, by index.
struct TCallReply {
    TRemoteValue Value;
    std::map<std::size_t, TRemoteValue> ByRef;
};

/// The reply to a login.
struct TLoginReply {
    /// Session token, presented when opening a module and on every call.
    std::string Token;
    /// The operator's code and name as the server knows them.
    std::string Operator;
    std::string Name;
};

/// Where and how to connect.
struct TTransportSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;
    /// Time allowed to establish the connection.
    int ConnectTimeoutMs = 5000;
    /// Time allowed for a reply, counted from the end of the request (and for sending the
    /// request). Remote processing steps run for a while, so this is generous.
    int ReadTimeoutMs = 60000;
    /// Largest payload sent or accepted, in bytes.
    std::size_t MaxMessageSize = rpc::kDefaultMaxMessageSize;
    /// Bytes sent first on every new connection (a balancer's check sends the PROXY protocol's
    /// LOCAL header, as the balancer would).
    std::string Preamble;
};

/// One connection to the server. Every method but Close throws ETransportError when the
/// connection fails (after closing it) and ERemoteError when the server answers with an error
/// (the connection stays usable). Not thread-safe: one caller at a time.
class ITransport {
public:
    virtual ~ITransport() = default;

    /// Establishes the connection; a no-op when already open.
    virtual void Connect() = 0;
    /// True between a successful Connect and Close or a failure.
    virtual bool IsOpen() const = 0;
    /// Opens a session (session.login).
    virtual TLoginReply Login(const std::string& op, const std::string& password) = 0;
    /// Ends a session (session.logout).
    virtual void Logout(const std::string& token) = 0;
    /// Binds the connection to a remote data module (module.open).
    virtual void OpenModule(const std::string& token, const std::string& server) = 0;
    /// Calls a method of the bound module (module.call).
    virtual TCallReply Call(const std::string& token, const TCallRequest& request) = 0;
    /// Closes the connection; never throws.
    virtual void Close() noexcept = 0;
};

/// Makes a transport for the settings in force at connect time.
using TTransportFactory = std::function<std::unique_ptr<ITransport>(const TTransportSettings&)>;

} // namespace plat
