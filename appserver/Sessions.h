#pragma once
/// Operator sessions: login against the stored password hash, tokens kept in the database so
/// that every server process on one database accepts them, and an idle lifetime that slides.

#include "appserver/Database.h"
#include "platform/net/Transport.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zep::server {

/// Ends every session whose `column` (DSHASHSESSAO or CDOPERADOR) holds `value`: it expires now
/// and is refused from then on by every process; its row and retry keys stay for SweepStep.
void EndSessions(TDatabase& db, const char* column, const std::string& value);

/// One small step of removing sessions that ended more than `keepSeconds` ago: up to `maxRows`
/// retry keys of one such session, or the session itself once it has none. Its own short write
/// transaction, so logins and number draws never wait behind more than one step. False when
/// nothing was left to remove.
bool SweepStep(TDatabase& db, double keepSeconds, int maxRows);

class TSessions {
public:
    /// `idleSeconds`: how long a session lives without a call. `recheckMs`: how long a session
    /// read from the database is taken as still standing without reading it again.
    explicit TSessions(double idleSeconds, int recheckMs = 1000)
        : idleDays_(idleSeconds / 86400.0), recheck_(recheckMs) {}

    /// The operator a login names, as the login resolves what was typed ("2", " 02" and
    /// "000000000002" are one operator).
    static std::string OperatorOf(const std::string& typed);

    /// What a login checks the password against.
    struct TStored {
        std::string Hash, Name;
    };
    /// The stored password of the operator `op` (as OperatorOf gives it); none when the operator
    /// does not exist or has no password.
    std::optional<TStored> Find(TDatabase& db, const std::string& op) const;
    /// Refuses a wrong operator or password with ERemoteError (kErrServer), with the same
    /// message and in the same time for both. A password check: run it on a login thread.
    static void CheckPassword(const std::optional<TStored>& stored, const std::string& password);
    /// Opens a session of the operator whose password was checked.
    plat::TLoginReply Open(TDatabase& db, const std::string& op, const std::string& name);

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
