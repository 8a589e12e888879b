#include "appserver/Sessions.h"

#include "appserver/Codes.h"
#include "appserver/Passwords.h"
#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"

#include <algorithm>

namespace zep::server {
namespace {

using plat::TDateTime;
using plat::TValue;

const char* const kLoginRefused = "Operador ou senha inválidos.";
const char* const kSessionExpired = "Sessão expirada ou inválida. Entre novamente no sistema.";

/// A hash of some password, verified when the operator is unknown so that a refusal takes the
/// same time whether or not the operator exists.
const std::string& DummyHash() {
    static const std::string hash = HashPassword(RandomHex(16));
    return hash;
}

} // namespace

plat::TLoginReply TSessions::Login(TDatabase& db, const std::string& opText,
                                   const std::string& password, const TVerify& verify) {
    const std::string op = Ajusta(opText, kWidthOperador);
    const auto row = db.QueryOne("SELECT A.DSHASHSENHA, O.NMOPERADOR FROM ACESSOOPERADOR A "
                                 "JOIN OPERADOR O ON O.CDOPERADOR = A.CDOPERADOR "
                                 "WHERE A.CDOPERADOR = ?",
                                 {TValue(op)});
    const bool ok =
        row ? verify((*row)[0].Text(), password) : (verify(DummyHash(), password), false);
    if (!ok)
        throw plat::ERemoteError(plat::rpc::kErrServer, kLoginRefused);
    const std::string token = RandomHex(32);
    const std::string hash = TokenHash(token);
    const double now = plat::TClock::Now().Days();
    {
        auto tx = db.WriteTransaction();
        db.Exec("DELETE FROM SESSAOOPERADOR WHERE DTEXPSESSAO < ?", {TValue(TDateTime(now))});
        // Retry keys serve only their session's repeats; they go with it.
        db.Exec("DELETE FROM CHAVEESCRITA WHERE DSHASHSESSAO NOT IN (SELECT DSHASHSESSAO FROM "
                "SESSAOOPERADOR)",
                {});
        db.Exec(
            "INSERT INTO SESSAOOPERADOR (DSHASHSESSAO, CDOPERADOR, DTINCSESSAO, DTEXPSESSAO) "
            "VALUES (?, ?, ?, ?)",
            {TValue(hash), TValue(op), TValue(TDateTime(now)), TValue(TDateTime(now + idleDays_))});
        tx.Commit();
    }
    {
        std::lock_guard lock(mutex_);
        cache_[hash] = TEntry{op, now, now, std::chrono::steady_clock::now()};
    }
    return plat::TLoginReply{token, op, (*row)[1].Text()};
}

double TSessions::SlideEvery() const {
    return std::min(idleDays_ / 10.0, 60.0 / 86400.0);
}

std::string TSessions::Check(TDatabase& db, const std::string& token) {
    const std::string hash = TokenHash(token);
    const double now = plat::TClock::Now().Days();
    // The stored expiry runs one slide interval ahead of the last call, so another process never
    // ends a session early; this process knows the last call exactly.
    const double stored = now + idleDays_ + SlideEvery();
    const auto readAt = std::chrono::steady_clock::now();
    double knownExpiry = 0;
    bool slideDue = true;
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(hash); it != cache_.end()) {
            TEntry& e = it->second;
            if (now < e.LastCall + idleDays_) {
                slideDue = now - e.SlidAt >= SlideEvery();
                // Read a moment ago: a call costs no round trip to the database.
                if (!slideDue && readAt - e.ReadAt < recheck_) {
                    e.LastCall = now;
                    return e.Operator;
                }
            } else {
                // Expired here, unless a call to another process moved it further.
                knownExpiry = e.LastCall + idleDays_ + SlideEvery() + 1.0 / 86400000.0;
            }
        }
    }
    const auto row = db.QueryOne("SELECT CDOPERADOR FROM SESSAOOPERADOR WHERE DSHASHSESSAO = ? "
                                 "AND DTEXPSESSAO > ?",
                                 {TValue(hash), TValue(TDateTime(std::max(now, knownExpiry)))});
    if (!row) {
        // Ended for every process: nobody moved it past what this one knows.
        if (knownExpiry > 0)
            db.Exec("DELETE FROM SESSAOOPERADOR WHERE DSHASHSESSAO = ? AND DTEXPSESSAO <= ?",
                    {TValue(hash), TValue(TDateTime(knownExpiry))});
        std::lock_guard lock(mutex_);
        cache_.erase(hash);
        throw plat::ERemoteError(plat::rpc::kErrSessionExpired, kSessionExpired);
    }
    const std::string op = (*row)[0].Text();
    // A burst of calls costs a read once per recheck bound, and a write once per slide interval.
    if (!slideDue) {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(hash); it != cache_.end()) {
            it->second.LastCall = now;
            it->second.ReadAt = readAt;
        }
        return op;
    }
    db.Exec("UPDATE SESSAOOPERADOR SET DTEXPSESSAO = ? WHERE DSHASHSESSAO = ?",
            {TValue(TDateTime(stored)), TValue(hash)});
    std::lock_guard lock(mutex_);
    cache_[hash] = TEntry{op, now, now, readAt};
    return op;
}

void TSessions::Logout(TDatabase& db, const std::string& token) {
    const std::string hash = TokenHash(token);
    db.Exec("DELETE FROM SESSAOOPERADOR WHERE DSHASHSESSAO = ?", {TValue(hash)});
    std::lock_guard lock(mutex_);
    cache_.erase(hash);
}

} // namespace zep::server
