#pragma once
/// The application server's behaviour behind the wire: sessions, the module, a connection per
/// worker, a deadline per call, and a log line per call.

#include "appserver/Database.h"
#include "appserver/LoginThrottle.h"
#include "appserver/NumberIssuer.h"
#include "appserver/Passwords.h"
#include "appserver/ReferenceCache.h"
#include "appserver/Sessions.h"
#include "appserver/detail/Log.h"
#include "platform/net/RpcHandler.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zep::server {

/// The operator's message for a database failure that nothing translated itself, naming the call
/// (a method, or an administrator's command) it struck. The failure's own text is for the log.
std::string DatabaseFailureText(const EDbError& e, const std::string& call);

struct TServerSettings {
    TDbSettings Database;
    /// A session ends after this long without a call.
    double SessionIdleSeconds = 1800;
    /// A session read from the database is held in memory this long: the bound within which a
    /// logout or a new password on another server process ends it here too.
    int SessionRecheckMs = 1000;
    /// A call still running after this long is stopped and its transaction rolled back. Shorter
    /// than the client's read timeout, so the client hears why. 0 stops a call at its first
    /// statement.
    int CallDeadlineMs = 45000;
    /// The same for a login, a logout and a module.open, which only touch the sessions.
    int SessionDeadlineMs = 15000;
    /// Numbers reserved per durable commit.
    int NumberBlock = 200;
    /// How long the rate calculation reuses a group's and a type's figures, and a call an
    /// operator's grant to a company; 0: never.
    int ReferenceCacheMs = 1000;
    /// Connections kept open: one per worker thread of the RPC server.
    int Connections = 4;
    /// Logins run at once on threads of their own; 0: a quarter of the connections. At least two,
    /// so two cores check passwords. Logins wait for them as long as SessionDeadlineMs allows.
    int HashThreads = 0;
    TLoginThrottleSettings LoginThrottle;
    /// Retry keys one session may hold: a flood of keyed writes cannot grow the table without
    /// bound while the session lives.
    int MaxSessionKeys = 20000;
    /// How long an ended session's retry keys are kept: longer than a client takes to resend a
    /// call whose reply it lost (its connection and reply timeouts).
    double RetryWindowSeconds = 120;
};

class TAppServer : public plat::IRpcHandler {
public:
    explicit TAppServer(TServerSettings settings);
    ~TAppServer() override;

    plat::TLoginReply Login(const std::string& op, const std::string& password,
                            const std::string& peer) override;
    void BeginLogin(const std::string& op, const std::string& password, const std::string& peer,
                    std::function<void(plat::TLoginOutcome)> done) override;
    void Logout(const std::string& token) override;
    std::string OpenModule(const std::string& token, const std::string& server) override;
    plat::TCallReply Call(const plat::TCallContext& context,
                          const plat::TCallRequest& request) override;

    const TServerSettings& Settings() const { return settings_; }

private:
    class TLease;
    /// Runs `work` on a connection of the pool. A database failure anywhere in it, taking the
    /// connection included, reaches the operator as a Portuguese message naming `method`; its
    /// detail goes to the log only, with `fields`.
    template <class TWork>
    auto WithDatabase(const char* event, const std::string& method,
                      const std::function<detail::TLogFields()>& fields, TWork&& work);
    void RefuseIfThrottled(const std::string& who, const std::string& peer);
    /// A login on the calling thread: `who` is the operator `typed` resolves to.
    plat::TLoginReply LoginNow(const std::string& typed, const std::string& who,
                               const std::string& password, const std::string& peer,
                               std::chrono::steady_clock::time_point deadline);
    std::unique_ptr<TDatabase> Acquire();
    void Release(std::unique_ptr<TDatabase> db);

    TServerSettings settings_;
    TSessions sessions_;
    TLoginThrottle throttle_;
    TPasswordPool hasher_;
    TNumberIssuer numbers_;
    TReferenceCache references_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<TDatabase>> pool_;
    int open_ = 0;
    /// Removes ended sessions and their retry keys in small steps.
    void Sweep();
    static constexpr int kSweepRows = 500;
    static constexpr std::chrono::milliseconds kSweepPause{20}, kSweepEvery{2000};
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

} // namespace zep::server
