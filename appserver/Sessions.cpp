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

std::string TSessions::OperatorOf(const std::string& typed) {
    return Ajusta(typed, kWidthOperador);
}

std::optional<TSessions::TStored> TSessions::Find(TDatabase& db, const std::string& op) const {
    const auto row = db.QueryOne("SELECT A.DSHASHSENHA, O.NMOPERADOR FROM ACESSOOPERADOR A "
                                 "JOIN OPERADOR O ON O.CDOPERADOR = A.CDOPERADOR "
                                 "WHERE A.CDOPERADOR = ?",
                                 {TValue(op)});
    if (!row)
        return std::nullopt;
    return TStored{(*row)[0].Text(), (*row)[1].Text()};
}

void TSessions::CheckPassword(const std::optional<TStored>& stored, const std::string& password) {
    const bool ok = stored ? VerifyPassword(stored->Hash, password)
                           : (VerifyPassword(DummyHash(), password), false);
    if (!ok)
        throw plat::ERemoteError(plat::rpc::kErrServer, kLoginRefused);
}

plat::TLoginReply TSessions::Open(TDatabase& db, const std::string& op, const std::string& name) {
    const std::string token = RandomHex(32);
    const std::string hash = TokenHash(token);
    const double now = plat::TClock::Now().Days();
    // Ended sessions and their retry keys are removed by SweepStep, never on a login's way.
    db.Exec("INSERT INTO SESSAOOPERADOR (DSHASHSESSAO, CDOPERADOR, DTINCSESSAO, DTEXPSESSAO) "
            "VALUES (?, ?, ?, ?)",
            {TValue(hash), TValue(op), TValue(TDateTime(now)), TValue(TDateTime(now + idleDays_))});
    {
        std::lock_guard lock(mutex_);
        cache_[hash] = TEntry{op, now, now, std::chrono::steady_clock::now()};
    }
    return plat::TLoginReply{token, op, name};
}

void EndSessions(TDatabase& db, const char* column, const std::string& value) {
    // Kept, expired, until SweepStep takes them with their retry keys.
    const TValue now(plat::TClock::Now());
    db.Exec(std::string("UPDATE SESSAOOPERADOR SET DTEXPSESSAO = ? WHERE ") + column +
                " = ? AND DTEXPSESSAO > ?",
            {now, TValue(value), now});
}

bool SweepStep(TDatabase& db, double keepSeconds, int maxRows) {
    const TDateTime before(plat::TClock::Now().Days() - keepSeconds / 86400.0);
    auto tx = db.WriteTransaction();
    const auto ended = db.QueryOne(
        "SELECT DSHASHSESSAO FROM SESSAOOPERADOR WHERE DTEXPSESSAO < ? LIMIT 1", {TValue(before)});
    if (!ended)
        return false;
    const TValue session = (*ended)[0];
    const auto removed =
        db.Exec("DELETE FROM CHAVEESCRITA WHERE DSHASHSESSAO = ? AND DSCHAVEESCRITA IN (SELECT "
                "DSCHAVEESCRITA FROM CHAVEESCRITA WHERE DSHASHSESSAO = ? LIMIT ?)",
                {session, session, TValue(static_cast<double>(maxRows))});
    if (removed == 0)
        db.Exec("DELETE FROM SESSAOOPERADOR WHERE DSHASHSESSAO = ?", {session});
    tx.Commit();
    return true;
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
        // Ended for every process: nobody moved it past what this one knows. Expired now, its
        // row and retry keys stay for SweepStep.
        if (knownExpiry > 0)
            db.Exec("UPDATE SESSAOOPERADOR SET DTEXPSESSAO = ? WHERE DSHASHSESSAO = ? AND "
                    "DTEXPSESSAO <= ? AND DTEXPSESSAO > ?",
                    {TValue(TDateTime(now)), TValue(hash), TValue(TDateTime(knownExpiry)),
                     TValue(TDateTime(now))});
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
    EndSessions(db, "DSHASHSESSAO", hash);
    std::lock_guard lock(mutex_);
    cache_.erase(hash);
}

} // namespace zep::server
