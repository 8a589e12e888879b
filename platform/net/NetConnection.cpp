#include "platform/net/NetConnection.h"

#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "platform/net/TcpTransport.h"
#include "platform/net/detail/Texts.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace plat {

TRemoteValue TArg::Value() const {
    if (const std::string* const* var = std::get_if<std::string*>(&v_))
        return TRemoteValue::FromText(**var);
    return std::get<TRemoteValue>(v_);
}

TArg Arg() {
    return TArg(TRemoteValue());
}
TArg Arg(std::string_view text) {
    return TArg(TRemoteValue::FromText(std::string(text)));
}
TArg Arg(const char* text) {
    return Arg(std::string_view(text));
}
TArg Arg(const std::string& text) {
    return Arg(std::string_view(text));
}
TArg Arg(double number) {
    return TArg(TRemoteValue::FromNumber(number));
}
TArg Arg(TDateTime date) {
    return TArg(TRemoteValue::FromDate(date));
}
TArg Arg(const TValue& value) {
    return TArg(TRemoteValue::FromValue(value));
}
TArg Arg(TRemoteValue value) {
    return TArg(std::move(value));
}
TArg PacketArg(std::string json) {
    return json.empty() ? Arg() : TArg(TRemoteValue::FromPacket(std::move(json)));
}
TArg Ref(std::string& variable) {
    return TArg(&variable);
}

namespace {

/// A prefix no other connection object of the session is likely to have: keys must be unique
/// within a session, and several objects (or processes) may share one session.
std::string RandomKeyPrefix() {
    std::random_device device;
    const unsigned long long high = device(), low = device();
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", (high << 32) ^ low);
    return text;
}

} // namespace

TNetConnection::TNetConnection()
    : factory_(TTcpTransport::Factory()), keyPrefix_(RandomKeyPrefix()) {}

TNetConnection::~TNetConnection() {
    Disconnect();
}

void TNetConnection::SetTransportFactory(TTransportFactory factory) {
    factory_ = factory ? std::move(factory) : TTcpTransport::Factory();
}

bool TNetConnection::Connected() const {
    return transport_ && transport_->IsOpen();
}

void TNetConnection::SetConnected(bool connected) {
    if (connected == Connected())
        return;
    if (!connected) {
        Disconnect();
        return;
    }
    try {
        Connect();
    } catch (const EOperatorError& e) {
        if (throwException_)
            throw;
        lastConnectError_ = e.what();
    }
}

void TNetConnection::Connect() {
    Disconnect();
    if (BeforeConnect)
        BeforeConnect(*this);
    std::unique_ptr<ITransport> t = factory_(settings_);
    if (!t)
        throw std::logic_error("TNetConnection: the transport factory made no transport");
    t->Connect();
    try {
        t->OpenModule(token_, serverName_);
    } catch (...) {
        t->Close();
        throw;
    }
    transport_ = std::move(t);
    lastConnectError_.clear();
    if (AfterConnect)
        AfterConnect(*this);
}

void TNetConnection::Disconnect() noexcept {
    if (transport_)
        transport_->Close();
    transport_.reset();
}

TRemoteValue TNetConnection::Call(std::string_view method, std::vector<TArg> args) {
    if (!Connected())
        Connect();
    TCallRequest request;
    request.Method = std::string(method);
    request.Args.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        request.Args.push_back(args[i].Value());
        if (args[i].IsRef())
            request.ByRef.push_back(i);
    }
    request.Key = keyPrefix_ + "-" + std::to_string(++keyCount_);
    TCallReply reply;
    try {
        try {
            reply = transport_->Call(token_, request);
        } catch (const ETransportError&) {
            // The reply may be lost after the server ran the call: the same key makes the
            // repeat harmless.
            Disconnect();
            Connect();
            reply = transport_->Call(token_, request);
        } catch (const ERemoteError& e) {
            if (e.Code() != rpc::kErrOutcomeUnknown)
                throw;
            reply = ResendUntilKnown(request, e);
        }
    } catch (const ETransportError&) {
        // The connection is gone; the next call connects afresh (running BeforeConnect).
        Disconnect();
        throw;
    } catch (const ERemoteError& e) {
        // An expired session ends this connection's binding too: after a new login the next
        // call connects afresh, and BeforeConnect hands it the new token.
        if (e.Code() == rpc::kErrSessionExpired)
            Disconnect();
        throw;
    }
    // Convert every new value before writing any, so a bad one leaves all variables as they were.
    std::vector<std::pair<std::string*, std::string>> updates;
    for (const auto& [index, value] : reply.ByRef) {
        std::string* variable = index < args.size() ? args[index].Variable() : nullptr;
        if (!variable || value.IsPacket())
            throw EOperatorError(detail::kInvalidReplyText);
        updates.emplace_back(variable, ValueToText(value.ToValue()));
    }
    for (auto& [variable, text] : updates)
        *variable = std::move(text);
    return std::move(reply.Value);
}

TCallReply TNetConnection::ResendUntilKnown(const TCallRequest& request,
                                            const ERemoteError& first) {
    // The server could not tell whether the write was stored, typically while its database
    // fails over: the same key, once the database answers again, learns the real outcome.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ERemoteError last = first;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        try {
            if (!Connected())
                Connect();
            return transport_->Call(token_, request);
        } catch (const ETransportError&) {
            Disconnect();
        } catch (const ERemoteError& e) {
            // Any other answer is the server's word on this request (or on its database), and
            // none of them says "nothing was stored" of a write that was.
            if (e.Code() != rpc::kErrOutcomeUnknown)
                throw;
            last = e;
        }
    }
    throw last;
}

TLoginReply LoginToServer(const TTransportSettings& settings, const std::string& op,
                          const std::string& password, const TTransportFactory& factory) {
    std::unique_ptr<ITransport> t =
        factory ? factory(settings) : TTcpTransport::Factory()(settings);
    t->Connect();
    try {
        TLoginReply reply = t->Login(op, password);
        t->Close();
        return reply;
    } catch (...) {
        t->Close();
        throw;
    }
}

std::string ReadPasswordFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw EOperatorError("Arquivo de senha não encontrado: \"" + path + "\"");
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw EOperatorError("O arquivo de senha \"" + path +
                             "\" pode ser lido por outros usuários; restrinja-o ao dono "
                             "(chmod 600).");
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        throw EOperatorError("Não foi possível ler o arquivo de senha \"" + path + "\"");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void LogoutFromServer(const TTransportSettings& settings, const std::string& token,
                      const TTransportFactory& factory) noexcept {
    // Sent as the shell closes: an unreachable server must not hold it for long.
    TTransportSettings quick = settings;
    quick.ConnectTimeoutMs = std::min(quick.ConnectTimeoutMs, 1000);
    quick.ReadTimeoutMs = std::min(quick.ReadTimeoutMs, 2000);
    try {
        std::unique_ptr<ITransport> t = factory ? factory(quick) : TTcpTransport::Factory()(quick);
        t->Connect();
        try {
            t->Logout(token);
        } catch (...) {
            t->Close();
            throw;
        }
        t->Close();
    } catch (...) {
        // Nothing more to do: the session ends at its idle lifetime anyway.
    }
}

} // namespace plat
