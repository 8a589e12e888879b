#pragma once
/// Password hashes and session tokens.

#include "appserver/Database.h"
#include "platform/net/RemoteError.h"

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

/// Verifies passwords on threads of its own. A hash costs tens of milliseconds and megabytes by
/// design: run on the request workers, a flood of logins would take all of them. Here at most
/// `threads` run at once and `waiting` more wait; a login beyond that is refused at once.
class TPasswordPool {
public:
    TPasswordPool(int threads, int waiting);
    ~TPasswordPool();
    TPasswordPool(const TPasswordPool&) = delete;
    TPasswordPool& operator=(const TPasswordPool&) = delete;

    /// VerifyPassword on the pool, waiting for its answer. Throws EPasswordPoolBusy (kErrServer)
    /// when the pool is full.
    bool Verify(const std::string& hash, const std::string& password);

private:
    void Run();

    struct TJob {
        const std::string* Hash = nullptr;
        const std::string* Password = nullptr;
        bool Done = false;
        bool Result = false;
        std::exception_ptr Error;
    };
    const std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<TJob*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zep::server
