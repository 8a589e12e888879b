#include "appserver/Passwords.h"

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
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Hex(const unsigned char* p, std::size_t n) {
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
    static_assert(sizeof(crypto_generichash_state) <= 384 &&
                  alignof(crypto_generichash_state) <= 64);
    return *reinterpret_cast<crypto_generichash_state*>(bytes);
}
} // namespace

TTextHash::TTextHash() {
    InitSodium();
    crypto_generichash_init(new (state_) crypto_generichash_state, nullptr, 0, kTokenHashBytes);
}

void TTextHash::Add(std::string_view piece) {
    crypto_generichash_update(&StateOf(state_),
                              reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

std::string TTextHash::Finish() {
    unsigned char h[kTokenHashBytes];
    crypto_generichash_final(&StateOf(state_), h, sizeof h);
    return Hex(h, sizeof h);
}

void SetOperatorPassword(TDatabase& db, const std::string& op, std::string_view password) {
    if (password.empty())
        throw plat::EOperatorError("A senha não pode ser vazia.");
    const std::string hash = HashPassword(password);
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    db.Exec("INSERT INTO ACESSOOPERADOR (CDOPERADOR, DSHASHSENHA, DTATUSENHA) VALUES (?, ?, ?) "
            "ON CONFLICT (CDOPERADOR) DO UPDATE SET DSHASHSENHA = excluded.DSHASHSENHA, "
            "DTATUSENHA = excluded.DTATUSENHA",
            {plat::TValue(op), plat::TValue(hash), plat::TValue(plat::TClock::Now())});
    // Whoever knew the old password must not stay logged in with it.
    db.Exec("DELETE FROM SESSAOOPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)});
    tx.Commit();
}

void DisableOperator(TDatabase& db, const std::string& op) {
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    db.Exec("DELETE FROM ACESSOOPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)});
    db.Exec("DELETE FROM SESSAOOPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)});
    tx.Commit();
}

TPasswordPool::TPasswordPool(int threads, int waiting)
    : waiting_(static_cast<std::size_t>(std::max(0, waiting))) {
    for (int i = 0; i < std::max(1, threads); ++i)
        threads_.emplace_back([this] { Run(); });
}

TPasswordPool::~TPasswordPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_)
        t.join();
}

bool TPasswordPool::Verify(const std::string& hash, const std::string& password) {
    TJob job;
    job.Hash = &hash;
    job.Password = &password;
    std::unique_lock lock(mutex_);
    if (queue_.size() >= waiting_ + threads_.size())
        throw EPasswordPoolBusy(plat::rpc::kErrServer,
                                "Servidor de aplicação ocupado com outras entradas no sistema; "
                                "tente novamente em instantes.");
    queue_.push_back(&job);
    work_.notify_one();
    done_.wait(lock, [&] { return job.Done; });
    if (job.Error)
        std::rethrow_exception(job.Error);
    return job.Result;
}

void TPasswordPool::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A job stays in the queue while it runs, so the bound counts it.
        work_.wait(lock, [&] {
            return stopping_ || std::any_of(queue_.begin(), queue_.end(),
                                            [](TJob* j) { return j->Hash != nullptr; });
        });
        if (stopping_)
            return;
        TJob* job =
            *std::find_if(queue_.begin(), queue_.end(), [](TJob* j) { return j->Hash != nullptr; });
        const std::string* hash = job->Hash;
        job->Hash = nullptr; // taken
        lock.unlock();
        bool result = false;
        std::exception_ptr error;
        try {
            result = VerifyPassword(*hash, *job->Password);
        } catch (...) {
            error = std::current_exception(); // the caller's to report
        }
        lock.lock();
        job->Result = result;
        job->Error = error;
        job->Done = true;
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        done_.notify_all();
    }
}

} // namespace zep::server
