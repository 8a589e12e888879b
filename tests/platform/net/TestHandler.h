#pragma once
/// A tiny application server for the network tests.

#include "platform/net/RemoteError.h"
#include "platform/net/RpcHandler.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace plat::test {

inline constexpr const char* kModule = "Zep00700.rdmTransferContabil";

/// Logs in "ana" (or "bia") with "segredo", token "tok-ana" ("tok-bia"); accepts only kModule and
/// those tokens. Methods:
/// Echo returns its first argument; Swap returns "feito" and sets by-reference argument i to the
/// text of argument i+1 when there is one; Sleep waits its first argument in milliseconds;
/// Fail refuses with its first argument as the message; Boom throws a plain exception; Big
/// returns a packet of about n bytes; BadRef sets a value for argument 0 even when not by
/// reference.
class TTestHandler : public IRpcHandler {
public:
    TLoginReply Login(const std::string& op, const std::string& password,
                      const std::string& peer) override {
        {
            std::lock_guard lock(mutex);
            peers.push_back(peer);
        }
        if ((op != "ana" && op != "bia") || password != "segredo")
            throw ERemoteError(rpc::kErrServer, "Operador ou senha inválidos.");
        return op == "ana" ? TLoginReply{"tok-ana", "ana", "Ana Souza"}
                           : TLoginReply{"tok-bia", "bia", "Bia Lima"};
    }

    void Logout(const std::string& token) override {
        std::lock_guard lock(mutex);
        logouts.push_back(token);
    }

    std::string OpenModule(const std::string& token, const std::string& server) override {
        const std::string op = CheckToken(token);
        if (server != kModule)
            throw ERemoteError(rpc::kErrModuleRefused,
                               "Módulo remoto desconhecido: " + server + ".");
        ++opens;
        return op;
    }

    TCallReply Call(const TCallContext& ctx, const TCallRequest& req) override {
        CheckToken(ctx.Token);
        struct TRunning {
            explicit TRunning(TTestHandler& h) : h(h) {
                const int now = ++h.running;
                for (int seen = h.mostAtOnce;
                     now > seen && !h.mostAtOnce.compare_exchange_weak(seen, now);) {
                }
            }
            ~TRunning() { --h.running; }
            TTestHandler& h;
        } running(*this);
        {
            std::lock_guard lock(mutex);
            methods.push_back(req.Method);
            threads.insert(std::this_thread::get_id());
        }
        TCallReply reply;
        if (req.Method == "Echo") {
            reply.Value = req.Args.at(0);
        } else if (req.Method == "Swap") {
            reply.Value = TRemoteValue::FromText("feito");
            for (std::size_t i : req.ByRef)
                if (i + 1 < req.Args.size())
                    reply.ByRef[i] = req.Args[i + 1];
        } else if (req.Method == "Sleep") {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(static_cast<int>(req.Args.at(0).Number())));
            reply.Value = TRemoteValue::FromText("acordei");
        } else if (req.Method == "Fail") {
            throw ERemoteError(rpc::kErrServer, req.Args.at(0).Text());
        } else if (req.Method == "Boom") {
            throw std::runtime_error("vetor fora dos limites");
        } else if (req.Method == "Big") {
            const auto n = static_cast<std::size_t>(req.Args.at(0).Number());
            reply.Value =
                TRemoteValue::FromPacket(R"({"fields":[{"name":"X","type":"string"}],"rows":[[")" +
                                         std::string(n, 'x') + R"("]]})");
        } else if (req.Method == "BadRef") {
            reply.ByRef[0] = TRemoteValue::FromText("intruso");
        } else {
            throw ERemoteError(rpc::kErrServer, "Método desconhecido: " + req.Method + ".");
        }
        return reply;
    }

    std::vector<std::string> Methods() {
        std::lock_guard lock(mutex);
        return methods;
    }

    /// The client address of every login, and the tokens logged out.
    std::vector<std::string> Peers() {
        std::lock_guard lock(mutex);
        return peers;
    }
    std::vector<std::string> Logouts() {
        std::lock_guard lock(mutex);
        return logouts;
    }

    /// The threads that ran calls.
    std::set<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }

    std::atomic<int> opens{0};
    /// The most calls that ran at the same moment.
    std::atomic<int> mostAtOnce{0};

private:
    // The operator of the token.
    static std::string CheckToken(const std::string& token) {
        if (token == "tok-ana" || token == "tok-bia")
            return token.substr(4);
        throw ERemoteError(rpc::kErrSessionExpired, "Sessão expirada. Entre novamente.");
    }

    std::mutex mutex;
    std::atomic<int> running{0};
    std::set<std::thread::id> threads;
    std::vector<std::string> methods;
    std::vector<std::string> peers, logouts;
};

} // namespace plat::test
