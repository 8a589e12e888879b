/*
 * Hashes and checks operator passwords with libsodium, draws random texts, and runs logins on a
 * pool of threads. Setting a password or disabling an operator changes the stored hash and ends
 * that operator's sessions in one transaction. In the pool, Submit puts a job on a bounded queue,
 * and a Work thread takes it off and calls either its login or its refusal. The time each login
 * takes feeds a running average, from which Depth works out how many jobs the next Submit may
 * accept. The queue, the running count and the average share one mutex.
 */
#include "appserver/Passwords.h"

#include "appserver/Sessions.h"

#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"

#include <sodium.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace zep::server {
namespace {

void InitSodium() {
    // The static runs sodium_init once, even when threads race here; a failure is remembered, so
    // each later call throws too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Hex(const unsigned char* p, std::size_t n) {
    // sodium_bin2hex also writes a closing zero: 32 bytes need 65 characters here, and pop_back
    // leaves 64.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

} // namespace

std::string HashPassword(std::string_view password) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
    InitSodium();
    // Any non-zero result counts as no match, so a malformed hash or a lack of memory also gives
    // false.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string RandomHex(std::size_t bytes) {
    InitSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string RandomPassword(std::size_t length) {
    InitSodium();
    // No 0/O or 1/l/I: the password is read off a terminal and typed.
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    // The size less one leaves out the closing zero, and randombytes_uniform picks every letter
    // with equal chance, which a plain remainder would not.
    for (std::size_t i = 0; i < length; ++i)
        out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return out;
}

std::string TokenHash(std::string_view token) {
    TTextHash hash;
    hash.Add(token);
    return hash.Finish();
}

namespace {
constexpr std::size_t kTokenHashBytes = 32;
crypto_generichash_state& StateOf(unsigned char* bytes) {
    // The header holds the state as raw bytes, so it needs no libsodium include. A library whose
    // state outgrew them stops the build here.
    static_assert(sizeof(crypto_generichash_state) <= 384 &&
                  alignof(crypto_generichash_state) <= 64);
    return *reinterpret_cast<crypto_generichash_state*>(bytes);
}
} // namespace

TTextHash::TTextHash() {
    InitSodium();
    // No key and no salt: equal text gives an equal hash, however it was cut into pieces. The
    // length given here must match the one in Finish.
    crypto_generichash_init(new (state_) crypto_generichash_state, nullptr, 0, kTokenHashBytes);
}

void TTextHash::Add(std::string_view piece) {
    crypto_generichash_update(&StateOf(state_),
                              reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

// Ends the hash: call it once, after the last Add.
std::string TTextHash::Finish() {
    unsigned char h[kTokenHashBytes];
    crypto_generichash_final(&StateOf(state_), h, sizeof h);
    return Hex(h, sizeof h);
}

void SetOperatorPassword(TDatabase& db, const std::string& op, std::string_view password) {
    if (password.empty())
        throw plat::EOperatorError("A senha não pode ser vazia.");
    // The slow hash is done before the transaction opens, so other writers do not wait for it.
    const std::string hash = HashPassword(password);
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    db.Exec("INSERT INTO ACESSOOPERADOR (CDOPERADOR, DSHASHSENHA, DTATUSENHA) VALUES (?, ?, ?) "
            "ON CONFLICT (CDOPERADOR) DO UPDATE SET DSHASHSENHA = excluded.DSHASHSENHA, "
            "DTATUSENHA = excluded.DTATUSENHA",
            {plat::TValue(op), plat::TValue(hash), plat::TValue(plat::TClock::Now())});
    // Whoever knew the old password must not stay logged in with it.
    EndSessions(db, "CDOPERADOR", op);
    tx.Commit();
}

void DisableOperator(TDatabase& db, const std::string& op) {
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    // An operator without a password has no row here; that is no error, and the sessions still
    // end.
    db.Exec("DELETE FROM ACESSOOPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)});
    EndSessions(db, "CDOPERADOR", op);
    tx.Commit();
}

namespace {
EPasswordPoolBusy Busy() {
    return EPasswordPoolBusy(plat::rpc::kErrServer, TPasswordPool::kBusyText);
}

// A password check's time on this machine, measured once: the queue's first depth.
double MeasuredHashMs() {
    static const double ms = [] {
        const std::string hash = HashPassword("medida");
        const auto start = std::chrono::steady_clock::now();
        // Only the check is timed, not the hash made for it.
        VerifyPassword(hash, "medida");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }();
    return ms;
}
} // namespace

TPasswordPool::TPasswordPool(int threads, int deadlineMs)
    : deadlineMs_(std::max(1, deadlineMs)), loginMs_(std::max(1.0, MeasuredHashMs())) {
    for (int i = 0; i < std::max(2, threads); ++i)
        threads_.emplace_back([this] { Work(); });
}

TPasswordPool::~TPasswordPool() {
    {
        // Set under the mutex, or a thread between testing the condition and falling asleep could
        // miss the wake-up, and join would hang.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_)
        t.join();
}

std::size_t TPasswordPool::Depth() const {
    std::lock_guard lock(mutex_);
    // With 2 threads, a 10000 ms deadline and 50 ms a login, 400 jobs fit. The lower bound keeps
    // one per thread when a login takes longer than the deadline.
    return std::max<std::size_t>(
        threads_.size(),
        static_cast<std::size_t>(static_cast<double>(threads_.size()) * deadlineMs_ / loginMs_));
}

void TPasswordPool::Submit(std::function<void()> login, std::function<void()> refused) {
    // Depth locks the mutex itself, so it must be called before the lock below.
    const std::size_t depth = Depth();
    {
        std::lock_guard lock(mutex_);
        // Running jobs count as well as waiting ones. After the throw neither callback is ever
        // called, so the caller must answer.
        if (queue_.size() + running_ >= depth)
            throw Busy();
        queue_.push_back(TJob{std::move(login), std::move(refused), Clock::now()});
    }
    work_.notify_one();
}

void TPasswordPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // What was queued is still answered, so no caller waits for ever.
        if (queue_.empty())
            return;
        TJob job = std::move(queue_.front());
        queue_.pop_front();
        const auto start = Clock::now();
        const bool late = start - job.Queued > std::chrono::milliseconds(deadlineMs_);
        // Raised under the same lock as the pop, so Submit cannot find the job in neither count.
        ++running_;
        lock.unlock();
        if (late)
            job.Refused();
        else
            job.Login();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        job = {}; // the caller's captures go before the next job
        lock.lock();
        --running_;
        // One login of 100 ms moves an average of 50 to 60. Refusals are left out: their short
        // times would make the queue look faster than it is.
        if (!late)
            loginMs_ = std::max(1.0, 0.8 * loginMs_ + 0.2 * ms);
    }
}

} // namespace zep::server
