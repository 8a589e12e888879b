#pragma once
/// Operator sessions: login against the stored password hash, tokens kept in the database so
/// that every server process on one database accepts them, and an idle lifetime that slides.

#include "appserver/Database.h"
#include "platform/net/Transport.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zep::server {

class TSessions {
public:
    /// `idleSeconds`: how long a session lives without a call. `recheckMs`: how long a session
    /// read from the database is taken as still standing without reading it again.
    explicit TSessions(double idleSeconds, int recheckMs = 1000)
        : idleDays_(idleSeconds / 86400.0), recheck_(recheckMs) {}

    /// Checks a password against a stored hash (VerifyPassword, or the same on a pool).
    using TVerify = std::function<bool(const std::string& hash, const std::string& password)>;

    /// Checks the operator's password and opens a session. A wrong operator or password is
    /// refused with ERemoteError (kErrServer) and the same message for both.
    plat::TLoginReply Login(TDatabase& db, const std::string& op, const std::string& password,
                            const TVerify& verify);

    /// The operator of a live session, whose lifetime slides forward. An unknown, expired or
    /// ended token is refused with ERemoteError (kErrSessionExpired). The stored session stays
    /// the authority: it is read again once the last reading is `recheckMs` old, so one ended by
    /// another process (a logout, a new password) is refused within that bound, and one ended by
    /// this process at once.
    std::string Check(TDatabase& db, const std::string& token);

    /// Ends the session of the token, if there is one.
    void Logout(TDatabase& db, const std::string& token);

private:
    /// What this process knows of a session, in days as TDateTime counts them.
    struct TEntry {
        std::string Operator;
        double LastCall; ///< the session lives until LastCall + its lifetime
        double SlidAt;   ///< when the stored expiry was last moved
        std::chrono::steady_clock::time_point ReadAt; ///< when the stored session was last read
    };
    /// The stored expiry is moved at most this often, a burst of calls costing no write each.
    double SlideEvery() const;
    double idleDays_;
    std::chrono::milliseconds recheck_;
    std::mutex mutex_;
    std::unordered_map<std::string, TEntry> cache_;
};

} // namespace zep::server
