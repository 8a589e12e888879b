/*
 * Serves logins, logouts, module openings and calls, each on database connections borrowed from a
 * bounded pool. WithDatabase is the common path: it takes a lease, runs the work and turns a
 * database failure into a log line and a message for the operator. Logins run on the password pool
 * and borrow a connection only for their two database steps, while a call checks its session and
 * then hands over to CallTransferModule. A background thread borrows from the same pool to remove
 * ended sessions. The pool has its own mutex, and another guards the flag that stops the sweeper.
 */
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
    // May block until a connection is free. If Acquire throws, no lease exists and the destructor
    // does not run; Acquire has by then given its place back itself.
    explicit TLease(TAppServer& owner) : owner_(owner), db_(owner.Acquire()) {}
    // The deadline is cleared before the rollback, so the rollback does not run under a time that
    // may have passed and the next borrower does not inherit it. Both branches call Release, or
    // the pool would lose a place for good.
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
    // Db() must not be used after this. The place in the pool is given back only when the lease
    // ends.
    void Drop() { db_.reset(); }

private:
    TAppServer& owner_;
    std::unique_ptr<TDatabase> db_;
};

namespace {
// A positive setting wins; otherwise the share is rounded down but is at least 1: 10 connections
// over 4 give 2, and 3 over 4 give 0, raised to 1.
int PartOf(int connections, int divisor, int setting) {
    return setting > 0 ? setting : std::max(1, connections / divisor);
}
} // namespace

// settings_ is declared before the members built from it, so it is already filled when they read
// it.
TAppServer::TAppServer(TServerSettings settings)
    : settings_(std::move(settings)),
      sessions_(settings_.SessionIdleSeconds, settings_.SessionRecheckMs),
      throttle_(settings_.LoginThrottle),
      hasher_(PartOf(settings_.Connections, 4, settings_.HashThreads), settings_.SessionDeadlineMs),
      numbers_(settings_.NumberBlock), references_(settings_.ReferenceCacheMs) {
    // A timeout set by the caller is kept; only 0 is replaced by the call deadline.
    if (settings_.Database.Product == TProduct::PostgreSQL &&
        settings_.Database.StatementTimeoutMs == 0)
        settings_.Database.StatementTimeoutMs = settings_.CallDeadlineMs;
    // Fail at start, not at the first call, when the database cannot be reached.
    Release(TDatabase::Open(settings_.Database));
    // Release counts only connections that are lost, so this first one is added by hand. No other
    // thread uses the pool yet.
    ++open_;
    // Started last: the thread needs the pool at once, and a failed open above then leaves no
    // running thread behind in a half-built object.
    sweeper_ = std::thread([this] { Sweep(); });
}

TAppServer::~TAppServer() {
    {
        // Set under the mutex so the sweeper cannot test the flag, miss the notification and then
        // sleep its full pause. The join must come before the members it uses are destroyed.
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable())
        sweeper_.join();
}

void TAppServer::Sweep() {
    // Ended sessions stay for the client's resend window with their keys, then go in small
    // steps with pauses between them, so no login or draw waits behind a long removal.
    const double keep = settings_.RetryWindowSeconds;
    std::unique_lock lock(sweepMutex_);
    while (!stopping_) {
        // The mutex is free during the database work, so the destructor can set the flag while a
        // step is running; its join then waits for that step to end.
        lock.unlock();
        bool more = false;
        try {
            // The lease ends with the try block, so no connection is held during the pause.
            TLease lease(*this);
            more = SweepStep(lease.Db(), keep, kSweepRows);
        } catch (const std::exception& e) {
            detail::LogEvent("sweep", {{"result", "error"}, {"detail", e.what()}});
        }
        lock.lock();
        // More rows to remove mean a pause of 20 ms, otherwise 2 s. After a failure `more` is
        // still false, so a database in trouble is tried again only at the slow pace.
        sweepWake_.wait_for(lock, more ? kSweepPause : kSweepEvery, [&] { return stopping_; });
    }
}

std::unique_ptr<TDatabase> TAppServer::Acquire() {
    std::unique_lock lock(poolMutex_);
    // Waits for an idle connection or for room to open one; an idle one is preferred below.
    poolFree_.wait(lock, [&] { return !pool_.empty() || open_ < settings_.Connections; });
    if (!pool_.empty()) {
        auto db = std::move(pool_.back());
        pool_.pop_back();
        return db;
    }
    // The place is reserved before the mutex is released, so a slow open blocks nobody else and
    // threads opening at the same time cannot exceed the limit.
    ++open_;
    lock.unlock();
    try {
        return TDatabase::Open(settings_.Database);
    } catch (...) {
        // Gives the reserved place back and wakes a waiter, which may then try to open a
        // connection itself.
        Release(nullptr);
        throw;
    }
}

// Either branch makes Acquire's condition true for one waiter, by an idle connection or by a free
// place, so waking one is enough.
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

/// A commit cut off at the call's deadline leaves its fate to be learnt after it: this long
/// more, which still ends before the client's read timeout (60 s, against the 45 s deadline and
/// the 2 s a hung database is given after it).
constexpr auto kSettleAfterDeadline = std::chrono::seconds(10);

/// A call's duration for the log, as "%f" writes it, without the stream machinery of printf: every
/// call is logged.
std::string Milliseconds(Clock::duration d) {
    char buf[32];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::chrono::duration<double, std::milli>(d).count(),
                      std::chars_format::fixed, 6);
    // to_chars writes no terminating null, so the end comes from r.ptr. A duration of 1.5 ms reads
    // "1.500000".
    return std::string(buf, r.ptr);
}

} // namespace

std::string DatabaseFailureText(const EDbError& e, const std::string& method) {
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
    // The one case where the write may have gone through, so the text asks for a check instead of
    // saying that nothing was saved.
    case EDbError::TKind::CommitUnknown:
        return "A conexão com o banco de dados caiu durante a gravação da chamada " + method +
               ": não foi possível confirmar se a operação foi gravada; verifique antes de "
               "repetir.";
    case EDbError::TKind::Unique:
    case EDbError::TKind::ForeignKey:
    case EDbError::TKind::Check:
    case EDbError::TKind::NotNull:
        // Names the constraint, or the column when the failure carries no constraint name.
        return "Gravação recusada pelo banco de dados (" +
               (e.Constraint().empty() ? e.Column() : e.Constraint()) + "); nada foi gravado.";
    case EDbError::TKind::InvalidText:
        return "Texto com caractere nulo não pode ser gravado; nada foi gravado.";
    case EDbError::TKind::Denied:
        return "O banco de dados não permite ao servidor de aplicação a chamada " + method +
               "; nada foi gravado.";
    // Listed instead of a default label, so the compiler can warn when a new kind is added without
    // a text.
    case EDbError::TKind::Other:
        break;
    }
    return "Falha interna do banco de dados na chamada " + method + "; nada foi gravado.";
}

template <class TWork>
auto TAppServer::WithDatabase(const char* event, const std::string& method,
                              const std::function<detail::TLogFields()>& fields, TWork&& work) {
    // Declared outside the try so the handler can still drop the connection. It is empty there
    // when taking the connection was itself what failed.
    std::optional<TLease> lease;
    try {
        lease.emplace(*this);
        return WithDbErrors(method, [&] { return work(lease->Db()); });
    } catch (const EDbError& e) {
        // After other failures the connection goes back to the pool, and the lease rolls back any
        // transaction left open.
        if (lease &&
            (e.Kind() == EDbError::TKind::Connection || e.Kind() == EDbError::TKind::CommitUnknown))
            lease->Drop();
        // Called only now, so the fields show what was learnt while the work ran, such as the
        // operator and the elapsed time of a call.
        detail::TLogFields logged = fields();
        logged.emplace_back("result", "error");
        logged.emplace_back("detail", e.what());
        detail::LogEvent(event, logged);
        // An unknown outcome has a code of its own, so the caller can tell it from a failure that
        // wrote nothing.
        throw plat::ERemoteError(e.Kind() == EDbError::TKind::CommitUnknown
                                     ? plat::rpc::kErrOutcomeUnknown
                                     : plat::rpc::kErrServer,
                                 DatabaseFailureText(e, method));
    }
}

void TAppServer::RefuseIfThrottled(const std::string& who, const std::string& peer) {
    // Refused before any password is checked, so guessing costs the server little; not logged
    // one by one (the failure that started the wait was), or a flood would fill the log.
    if (const long long wait = throttle_.WaitMs(who, peer); wait > 0) {
        // Rounded up, so the wait is never announced as 0 or too short: 1 ms gives 1 second and
        // 1001 ms gives 2.
        const long long seconds = (wait + 999) / 1000;
        throw plat::ERemoteError(
            plat::rpc::kErrServer,
            "Muitas tentativas de entrada sem sucesso; aguarde " + std::to_string(seconds) +
                (seconds == 1 ? " segundo" : " segundos") + " e tente novamente.");
    }
}

plat::TLoginReply TAppServer::LoginNow(const std::string& typed, const std::string& who,
                                       const std::string& password, const std::string& peer,
                                       Clock::time_point deadline) {
    // Someone may have typed the password in the operator field: only a masked form is logged.
    const auto fields = [&] {
        return detail::TLogFields{{"operator", detail::MaskedOperator(typed)}, {"peer", peer}};
    };
    // A database connection is held only around each look at the database, never while the
    // password is checked.
    auto stage = [&](auto&& work) {
        // The deadline is one fixed moment shared by both stages, so time spent on the password
        // shortens what is left for opening the session.
        return WithDatabase("login", plat::rpc::kMethodLogin, fields, [&](TDatabase& db) {
            db.SetDeadline(deadline);
            return work(db);
        });
    };
    const auto stored = stage([&](TDatabase& db) { return sessions_.Find(db, who); });
    try {
        TSessions::CheckPassword(stored, password);
    } catch (const plat::ERemoteError&) {
        // Only a refusal by the password check counts as a failed attempt. The database stages
        // stand outside this try, so an unreachable database does not count against the operator.
        throttle_.Failed(who, peer);
        auto logged = fields();
        logged.emplace_back("result", "refused");
        detail::LogEvent("login", logged);
        throw;
    }
    auto reply = stage([&](TDatabase& db) { return sessions_.Open(db, who, stored->Name); });
    // Reached only once the session is open.
    throttle_.Succeeded(who);
    detail::LogEvent("login", {{"operator", reply.Operator}, {"peer", peer}, {"result", "ok"}});
    return reply;
}

void TAppServer::BeginLogin(const std::string& op, const std::string& password,
                            const std::string& peer,
                            std::function<void(plat::TLoginOutcome)> done) {
    // Taken before the login is queued, so waiting for a password thread uses up the same time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs);
    // Counted under the operator the login resolves, or each spelling of one operator ("2",
    // " 02") would have free failures of its own.
    const std::string who = TSessions::OperatorOf(op);
    // Shared by the two ways the pool may end the login; only one of them is called.
    auto finish = std::make_shared<std::function<void(plat::TLoginOutcome)>>(std::move(done));
    auto fail = [finish](std::exception_ptr e) { (*finish)(plat::TLoginOutcome{{}, e}); };
    try {
        // Inside the try, so a refusal reaches the caller through `done`, on the calling thread,
        // and is not thrown from here.
        RefuseIfThrottled(who, peer);
        hasher_.Submit(
            [this, finish, fail, op, who, password, peer, deadline] {
                plat::TLoginOutcome outcome;
                // An exception is carried in the outcome instead of escaping on the pool's thread.
                // `finish` is called after this block, so an error raised by `done` does not cause
                // a second call to it.
                try {
                    outcome.Reply = LoginNow(op, who, password, peer, deadline);
                } catch (...) {
                    outcome.Error = std::current_exception();
                }
                (*finish)(std::move(outcome));
            },
            [fail] {
                fail(std::make_exception_ptr(
                    EPasswordPoolBusy(plat::rpc::kErrServer, TPasswordPool::kBusyText)));
            });
    } catch (...) {
        fail(std::current_exception());
    }
}

// Turns the asynchronous login into a blocking one. The mutex is not held while BeginLogin runs,
// because a throttled login calls back on this same thread and would deadlock.
plat::TLoginReply TAppServer::Login(const std::string& op, const std::string& password,
                                    const std::string& peer) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<plat::TLoginOutcome> outcome;
    BeginLogin(op, password, peer, [&](plat::TLoginOutcome o) {
        std::lock_guard lock(m);
        outcome = std::move(o);
        // Notified with the mutex held, so the waiting thread cannot return and destroy `cv` while
        // it is still in use.
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return outcome.has_value(); });
    if (outcome->Error)
        std::rethrow_exception(outcome->Error);
    return outcome->Reply;
}

void TAppServer::Logout(const std::string& token) {
    WithDatabase(
        "logout", plat::rpc::kMethodLogout, [] { return detail::TLogFields{}; },
        [&](TDatabase& db) {
            // Counted from the moment the connection is in hand, whereas Call counts from its
            // arrival and includes the wait for the pool.
            db.SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs));
            sessions_.Logout(db, token);
            detail::LogEvent("logout", {{"result", "ok"}});
        });
}

std::string TAppServer::OpenModule(const std::string& token, const std::string& server) {
    return WithDatabase(
        "open", plat::rpc::kMethodOpen, [] { return detail::TLogFields{}; },
        [&](TDatabase& db) {
            db.SetDeadline(Clock::now() + std::chrono::milliseconds(settings_.SessionDeadlineMs));
            // Checked before the module name, so a refused opening can be logged with its
            // operator.
            const std::string op = sessions_.Check(db, token);
            if (server != kServerName) {
                detail::LogEvent("open", {{"operator", op}, {"result", "refused"}});
                throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                         "Módulo remoto não disponível neste servidor.");
            }
            detail::LogEvent("open", {{"operator", op}, {"result", "ok"}});
            return op;
        });
}

plat::TCallReply TAppServer::Call(const plat::TCallContext& context,
                                  const plat::TCallRequest& request) {
    const auto started = Clock::now();
    // Filled by the session check. It lives outside the work so that `fields` can still read it
    // when a database failure is logged; it stays empty if the check itself fails.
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
        // Measured from `started`, so time spent waiting for a connection counts towards the call.
        db.SetDeadline(started + std::chrono::milliseconds(settings_.CallDeadlineMs));
        op = sessions_.Check(db, context.Token);
        if (context.Server != kServerName)
            throw plat::ERemoteError(plat::rpc::kErrModuleRefused,
                                     "Módulo remoto não disponível neste servidor.");
        // With the default settings the last moment given to the module is 45 s plus 10 s, 55 s
        // after the start. A connection opened through the callback in `env` lies outside the pool
        // and is not counted in open_.
        try {
            // Only writes keep retry keys under the session's hash: a read does not hash again.
            TCallEnv env{db,
                         op,
                         numbers_,
                         references_,
                         request.Method.starts_with("Set") ? TokenHash(context.Token)
                                                           : std::string(),
                         settings_.MaxSessionKeys,
                         [this] { return TDatabase::Open(settings_.Database); },
                         started + std::chrono::milliseconds(settings_.CallDeadlineMs) +
                             kSettleAfterDeadline};
            plat::TCallReply reply = CallTransferModule(env, request);
            log("ok", nullptr, {});
            return reply;
        } catch (const EDbError&) {
            throw; // said by WithDatabase
        } catch (const plat::EOperatorError& e) {
            // This text is meant for the operator, so it is logged and passed on unchanged.
            log("refused", "message", e.what());
            throw;
        } catch (const std::exception& e) {
            // The exception's own text goes only to the log; the operator gets a general message
            // naming the method.
            log("error", "detail", e.what());
            throw plat::EOperatorError("Falha interna do servidor de aplicação na chamada " +
                                       request.Method + "; nada foi gravado.");
        }
    });
}

} // namespace zep::server
