#pragma once
/// Password hashes and session tokens.

#include "appserver/Database.h"
#include "platform/net/RemoteError.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zep::server {

/// A salted argon2id hash of the password in libsodium's self-describing text form.
std::string HashPassword(std::string_view password);
/// True when the password matches the hash. Takes as long for a wrong password as for a right one.
bool VerifyPassword(const std::string& hash, std::string_view password);
/// A random text of `bytes` random bytes written as lower-case hex.
std::string RandomHex(std::size_t bytes);
/// A random password for the operator to type: letters and digits.
std::string RandomPassword(std::size_t length = 14);
/// The hash under which a session token is stored: the token itself never reaches the database.
std::string TokenHash(std::string_view token);
/// TokenHash of a text given in pieces, without joining them (a write's arguments can be tens of
/// megabytes).
class TTextHash {
public:
    TTextHash();
    void Add(std::string_view piece);
    std::string Finish();

private:
    alignas(64) unsigned char state_[384];
};

/// Stores the operator's password hash and ends the operator's sessions. Throws EOperatorError
/// when the operator does not exist.
void SetOperatorPassword(TDatabase& db, const std::string& op, std::string_view password);
/// Disables the operator: the password hash is removed, so no login succeeds until a new
/// password is set, and the operator's sessions end. Throws EOperatorError when the operator does
/// not exist.
void DisableOperator(TDatabase& db, const std::string& op);

/// A login refused because the password pool is full: not a failed login.
class EPasswordPoolBusy : public plat::ERemoteError {
public:
    using plat::ERemoteError::ERemoteError;
};

/// Runs logins on threads of their own. A password hash costs tens of milliseconds and megabytes
/// by design: on the request workers, a burst of logins would take all of them. Logins wait in
/// a queue as deep as the threads can clear within the login deadline, from the time a login
/// has been measured to take; one beyond that is refused at once rather than left to time out.
class TPasswordPool {
public:
    /// `threads`: logins run at once (at least two, so two cores hash). `deadlineMs`: how long a
    /// login may wait and run.
    TPasswordPool(int threads, int deadlineMs);
    static constexpr const char* kBusyText =
        "Servidor de aplicação ocupado com outras entradas no sistema; tente novamente em "
        "instantes.";
    ~TPasswordPool();
    TPasswordPool(const TPasswordPool&) = delete;
    TPasswordPool& operator=(const TPasswordPool&) = delete;

    /// Queues `login` for a pool thread; neither it nor `refused` may throw (each reports its
    /// own outcome). Throws EPasswordPoolBusy (kErrServer) when the queue
    /// is full; `refused` is called instead of `login`, on a pool thread, when it waited past the
    /// deadline before a thread was free.
    void Submit(std::function<void()> login, std::function<void()> refused);

    int Threads() const { return static_cast<int>(threads_.size()); }
    /// Logins that may wait or run at once now.
    std::size_t Depth() const;

private:
    using Clock = std::chrono::steady_clock;
    struct TJob {
        std::function<void()> Login, Refused;
        Clock::time_point Queued;
    };
    void Work();

    const int deadlineMs_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::deque<TJob> queue_;
    std::size_t running_ = 0;
    /// How long a login has taken on a pool thread, smoothed over the last few.
    double loginMs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zep::server
