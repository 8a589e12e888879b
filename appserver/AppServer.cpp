#include "appserver/AppServer.h"

#include "appserver/Passwords.h"
#include "appserver/TransferModule.h"
#include "appserver/detail/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "server/ServerContract.h"

#include <chrono>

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

TAppServer::TAppServer(TServerSettings settings)
    : settings_(std::move(settings)), sessions_(settings_.SessionIdleSeconds),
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
    case EDbError::TKind::Other:
        break;
    }
    return "Falha interna do banco de dados na chamada " + method + "; nada foi gravado.";
}

} // namespace

plat::TLoginReply TAppServer::Login(const std::string& op, const std::string& password) {
    TLease lease(*this);
    try {
        auto reply = WithDbErrors("session.login",
                                  [&] { return sessions_.Login(lease.Db(), op, password); });
        detail::LogEvent("login", {{"operator", reply.Operator}, {"result", "ok"}});
        return reply;
    } catch (const plat::ERemoteError&) {
        detail::LogEvent("login", {{"operator", op}, {"result", "refused"}});
        throw;
    } catch (const EDbError& e) {
        if (e.Kind() == EDbError::TKind::Connection)
            lease.Drop();
        detail::LogEvent("login", {{"operator", op}, {"result", "error"}, {"detail", e.what()}});
        throw plat::ERemoteError(plat::rpc::kErrServer, OperatorText(e, "session.login"));
    }
}

void TAppServer::OpenModule(const std::string& token, const std::string& server) {
    TLease lease(*this);
    const std::string op = sessions_.Check(lease.Db(), token);
    if (server != kServerName) {
        detail::LogEvent("open", {{"operator", op}, {"server", server}, {"result", "refused"}});
        throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                 "Módulo remoto \"" + server + "\" não disponível neste servidor.");
    }
    detail::LogEvent("open", {{"operator", op}, {"server", server}, {"result", "ok"}});
}

plat::TCallReply TAppServer::Call(const plat::TCallContext& context,
                                  const plat::TCallRequest& request) {
    const auto started = Clock::now();
    TLease lease(*this);
    const std::string op = sessions_.Check(lease.Db(), context.Token);
    if (context.Server != kServerName)
        throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                 "Módulo remoto \"" + context.Server + "\" não disponível.");
    auto elapsed = [&] {
        return std::to_string(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    };
    try {
        lease.Db().SetDeadline(started + std::chrono::milliseconds(settings_.CallDeadlineMs));
        TCallEnv env{lease.Db(), op, numbers_, references_, TokenHash(context.Token)};
        plat::TCallReply reply =
            WithDbErrors(request.Method, [&] { return CallTransferModule(env, request); });
        detail::LogEvent(
            "call",
            {{"method", request.Method}, {"operator", op}, {"ms", elapsed()}, {"result", "ok"}});
        return reply;
    } catch (const EDbError& e) {
        if (e.Kind() == EDbError::TKind::Connection)
            lease.Drop();
        detail::LogEvent("call", {{"method", request.Method},
                                  {"operator", op},
                                  {"ms", elapsed()},
                                  {"result", "error"},
                                  {"detail", e.what()}});
        throw plat::EOperatorError(OperatorText(e, request.Method));
    } catch (const plat::EOperatorError& e) {
        detail::LogEvent("call", {{"method", request.Method},
                                  {"operator", op},
                                  {"ms", elapsed()},
                                  {"result", "refused"},
                                  {"message", e.what()}});
        throw;
    } catch (const std::exception& e) {
        detail::LogEvent("call", {{"method", request.Method},
                                  {"operator", op},
                                  {"ms", elapsed()},
                                  {"result", "error"},
                                  {"detail", e.what()}});
        throw plat::EOperatorError("Falha interna do servidor de aplicação na chamada " +
                                   request.Method + "; nada foi gravado.");
    }
}

} // namespace zep::server
