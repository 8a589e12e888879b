#include "appserver/AppServer.h"

#include "appserver/Passwords.h"
#include "appserver/TransferModule.h"
#include "appserver/detail/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "server/ServerContract.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <optional>

namespace zep::server {

using Clock = std::chrono::steady_clock;

/// A connection borrowed from the pool for one request; a connection that failed is dropped
/// instead of returned.
class TAppServer::TLease {
public:
    explicit TLease(TAppServer& owner) : owner_(owner), db_(owner.Acquire()) {}
    ~TLease() {
        if (db_) {
            db_->SetDeadline(std::nullopt);
            if (db_->InTransaction())
                db_->Rollback();
            owner_.Release(std::move(db_));
        } else {
            owner_.Release(nullptr);
        }
    }
    TDatabase& Db() { return *db_; }
    void Drop() { db_.reset(); }

private:
    TAppServer& owner_;
    std::unique_ptr<TDatabase> db_;
};

namespace {
int PartOf(int connections, int divisor, int setting) {
    return setting > 0 ? setting : std::max(1, connections / divisor);
}
} // namespace

TAppServer::TAppServer(TServerSettings settings)
    : settings_(std::move(settings)),
      sessions_(settings_.SessionIdleSeconds, settings_.SessionRecheckMs),
      throttle_(settings_.LoginThrottle),
      hasher_(PartOf(settings_.Connections, 4, settings_.HashThreads),
              PartOf(settings_.Connections, 2, settings_.HashWaiting)),
      numbers_(settings_.NumberBlock), references_(settings_.ReferenceCacheMs) {
    if (settings_.Database.Product == TProduct::PostgreSQL &&
        settings_.Database.StatementTimeoutMs == 0)
        settings_.Database.StatementTimeoutMs = settings_.CallDeadlineMs;
    // Fail at start, not at the first call, when the database cannot be reached.
    Release(TDatabase::Open(settings_.Database));
    ++open_;
}

TAppServer::~TAppServer() = default;

std::unique_ptr<TDatabase> TAppServer::Acquire() {
    std::unique_lock lock(poolMutex_);
    poolFree_.wait(lock, [&] { return !pool_.empty() || open_ < settings_.Connections; });
    if (!pool_.empty()) {
        auto db = std::move(pool_.back());
        pool_.pop_back();
        return db;
    }
    ++open_;
    lock.unlock();
    try {
        return TDatabase::Open(settings_.Database);
    } catch (...) {
        Release(nullptr);
        throw;
    }
}

void TAppServer::Release(std::unique_ptr<TDatabase> db) {
    {
        std::lock_guard lock(poolMutex_);
        if (db)
            pool_.push_back(std::move(db));
        else
            --open_;
    }
    poolFree_.notify_one();
}

namespace {

/// A call's duration for the log, as "%f" writes it, without the stream machinery of printf: every
/// call is logged.
std::string Milliseconds(Clock::duration d) {
    char buf[32];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::chrono::duration<double, std::milli>(d).count(),
                      std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

/// The operator's message for a database failure that no method translated itself.
std::string OperatorText(const EDbError& e, const std::string& method) {
    switch (e.Kind()) {
    case EDbError::TKind::Timeout:
        return "A chamada " + method +
               " excedeu o tempo limite do servidor de aplicação e foi cancelada; nada foi "
               "gravado.";
    case EDbError::TKind::Busy:
        return "O banco de dados está ocupado com outra gravação; nada foi gravado. Tente "
               "novamente.";
    case EDbError::TKind::Connection:
        return "O banco de dados do servidor de aplicação está inacessível.";
    case EDbError::TKind::Unique:
    case EDbError::TKind::ForeignKey:
    case EDbError::TKind::Check:
    case EDbError::TKind::NotNull:
        return "Gravação recusada pelo banco de dados (" +
               (e.Constraint().empty() ? e.Column() : e.Constraint()) + "); nada foi gravado.";
    case EDbError::TKind::InvalidText:
        return "Texto com caractere nulo não pode ser gravado; nada foi gravado.";
    case EDbError::TKind::Denied:
        return "O banco de dados não permite ao servidor de aplicação a chamada " + method +
               "; nada foi gravado.";
    case EDbError::TKind::Other:
        break;
    }
    return "Falha interna do banco de dados na chamada " + method + "; nada foi gravado.";
}

} // namespace

template <class TWork>
auto TAppServer::WithDatabase(const char* event, const std::string& method,
                              const std::function<detail::TLogFields()>& fields, TWork&& work) {
    std::optional<TLease> lease;
    try {
        lease.emplace(*this);
        return WithDbErrors(method, [&] { return work(lease->Db()); });
    } catch (const EDbError& e) {
        if (lease && e.Kind() == EDbError::TKind::Connection)
            lease->Drop();
        detail::TLogFields logged = fields();
        logged.emplace_back("result", "error");
        logged.emplace_back("detail", e.what());
        detail::LogEvent(event, logged);
        throw plat::ERemoteError(plat::rpc::kErrServer, OperatorText(e, method));
    }
}

plat::TLoginReply TAppServer::Login(const std::string& op, const std::string& password,
                                    const std::string& peer) {
    // Refused before any password is checked, so guessing costs the server little; not logged
    // one by one (the failure that started the wait was), or a flood would fill the log.
    if (const long long wait = throttle_.WaitMs(op, peer); wait > 0) {
        const long long seconds = (wait + 999) / 1000;
        throw plat::ERemoteError(
            plat::rpc::kErrServer,
            "Muitas tentativas de entrada sem sucesso; aguarde " + std::to_string(seconds) +
                (seconds == 1 ? " segundo" : " segundos") + " e tente novamente.");
    }
    // Someone may have typed the password in the operator field: only a masked form is logged.
    const auto fields = [&] {
        return detail::TLogFields{{"operator", detail::MaskedOperator(op)}, {"peer", peer}};
    };
    return WithDatabase("login", plat::rpc::kMethodLogin, fields, [&](TDatabase& db) {
        db.SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs));
        try {
            auto reply = sessions_.Login(db, op, password,
                                         [this](const std::string& hash, const std::string& typed) {
                                             return hasher_.Verify(hash, typed);
                                         });
            throttle_.Succeeded(op);
            detail::LogEvent("login",
                             {{"operator", reply.Operator}, {"peer", peer}, {"result", "ok"}});
            return reply;
        } catch (const EPasswordPoolBusy&) {
            throw; // the server was busy: nothing was tried
        } catch (const plat::ERemoteError&) {
            throttle_.Failed(op, peer);
            auto logged = fields();
            logged.emplace_back("result", "refused");
            detail::LogEvent("login", logged);
            throw;
        }
    });
}

void TAppServer::Logout(const std::string& token) {
    WithDatabase(
        "logout", plat::rpc::kMethodLogout, [] { return detail::TLogFields{}; },
        [&](TDatabase& db) {
            db.SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs));
            sessions_.Logout(db, token);
            detail::LogEvent("logout", {{"result", "ok"}});
        });
}

void TAppServer::OpenModule(const std::string& token, const std::string& server) {
    WithDatabase(
        "open", plat::rpc::kMethodOpen, [] { return detail::TLogFields{}; },
        [&](TDatabase& db) {
            db.SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs));
            const std::string op = sessions_.Check(db, token);
            if (server != kServerName) {
                detail::LogEvent("open", {{"operator", op}, {"result", "refused"}});
                throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                         "Módulo remoto não disponível neste servidor.");
            }
            detail::LogEvent("open", {{"operator", op}, {"result", "ok"}});
        });
}

plat::TCallReply TAppServer::Call(const plat::TCallContext& context,
                                  const plat::TCallRequest& request) {
    const auto started = Clock::now();
    std::string op;
    const auto fields = [&] {
        return detail::TLogFields{{"method", request.Method},
                                  {"operator", op},
                                  {"ms", Milliseconds(Clock::now() - started)}};
    };
    auto log = [&](const char* result, const char* key, const std::string& text) {
        auto logged = fields();
        logged.emplace_back("result", result);
        if (key)
            logged.emplace_back(key, text);
        detail::LogEvent("call", logged);
    };
    return WithDatabase("call", request.Method, fields, [&](TDatabase& db) {
        db.SetDeadline(started + std::chrono::milliseconds(settings_.CallDeadlineMs));
        op = sessions_.Check(db, context.Token);
        if (context.Server != kServerName)
            throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                     "Módulo remoto não disponível neste servidor.");
        try {
            // Only writes keep retry keys under the session's hash: a read does not hash again.
            TCallEnv env{db, op, numbers_, references_,
                         request.Method.starts_with("Set") ? TokenHash(context.Token)
                                                           : std::string()};
            plat::TCallReply reply = CallTransferModule(env, request);
            log("ok", nullptr, {});
            return reply;
        } catch (const EDbError&) {
            throw; // said by WithDatabase
        } catch (const plat::EOperatorError& e) {
            log("refused", "message", e.what());
            throw;
        } catch (const std::exception& e) {
            log("error", "detail", e.what());
            throw plat::EOperatorError("Falha interna do servidor de aplicação na chamada " +
                                       request.Method + "; nada foi gravado.");
        }
    });
}

} // namespace zep::server
