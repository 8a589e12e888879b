#pragma once
/// Operator sessions: login against the stored password hash, tokens kept in the database so
/// that every server process on one database accepts them, and an idle lifetime that slides.

#include "appserver/Database.h"
#include "platform/net/Transport.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace zep::server {

class TSessions {
public:
    /// `idleSeconds`: how long a session lives without a call.
    explicit TSessions(double idleSeconds) : idleDays_(idleSeconds / 86400.0) {}

    /// Checks the operator's password and opens a session. A wrong operator or password is
    /// refused with ERemoteError (kErrServer) and the same message for both.
    plat::TLoginReply Login(TDatabase& db, const std::string& op, const std::string& password);

    /// The operator of a live session, whose lifetime slides forward. An unknown or expired token
    /// is refused with ERemoteError (kErrSessionExpired).
    std::string Check(TDatabase& db, const std::string& token);

private:
    /// What this process knows of a session, in days as TDateTime counts them.
    struct TEntry {
        std::string Operator;
        double LastCall; ///< the session lives until LastCall + its lifetime
        double SlidAt;   ///< when the stored expiry was last moved
    };
    /// The stored expiry is moved at most this often, a burst of calls costing no write each.
    double SlideEvery() const;
    double idleDays_;
    std::mutex mutex_;
    std::unordered_map<std::string, TEntry> cache_;
};

} // namespace zep::server
