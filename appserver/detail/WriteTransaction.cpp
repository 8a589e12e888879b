#include "appserver/detail/WriteTransaction.h"

#include "appserver/Passwords.h"
#include "platform/data/Format.h"

#include <chrono>
#include <optional>
#include <thread>

namespace zep::server::detail {

using plat::TValue;

std::string CallFingerprint(const plat::TCallRequest& request) {
    // The hash of stored secrets serves here too: a fixed-size text that stands for the call. The
    // arguments are hashed where they lie (a batch's packets are tens of megabytes).
    TTextHash hash;
    hash.Add(request.Method);
    for (const plat::TRemoteValue& a : request.Args) {
        std::string written;
        std::string_view content;
        switch (a.GetKind()) {
        case plat::TRemoteValue::Kind::Empty:
            break;
        case plat::TRemoteValue::Kind::Text:
            content = a.Text();
            break;
        case plat::TRemoteValue::Kind::Number:
            content = written = plat::FloatToText(a.Number());
            break;
        case plat::TRemoteValue::Kind::Date:
            content = written = plat::DateTimeToIso(a.Date());
            break;
        case plat::TRemoteValue::Kind::Packet:
            content = a.Packet();
            break;
        }
        // Kind and a separator that no text of the arguments decides: a length prefix.
        std::string head = "\x1f";
        head += std::to_string(static_cast<int>(a.GetKind()));
        head += ':';
        head += std::to_string(content.size());
        head += ':';
        hash.Add(head);
        hash.Add(content);
    }
    for (std::size_t i : request.ByRef) {
        std::string index = "\x1e";
        index += std::to_string(i);
        hash.Add(index);
    }
    return hash.Finish();
}

namespace {

constexpr const char* kClaimKey =
    "INSERT INTO CHAVEESCRITA (DSHASHSESSAO, DSCHAVEESCRITA, NMMETODO, DSHASHARGUMENTO, "
    "DTINCCHAVE) VALUES (?, ?, ?, ?, ?) ON CONFLICT (DSHASHSESSAO, DSCHAVEESCRITA) DO NOTHING";

} // namespace

TWriteTransaction::TWriteTransaction(TCallEnv& env, const plat::TCallRequest& request)
    : env_(env), key_(request.Key), method_(request.Method), tx_(env.Db.WriteTransaction()) {
    if (request.Key.empty())
        return;
    if (request.Key.size() > 64)
        throw plat::EOperatorError("Chave de gravação inválida na chamada " +
                                   plat::Shown(request.Method) + ".");
    const std::string& fingerprint = fingerprint_ = CallFingerprint(request);
    // Inserted first: a repeat running at the same time waits here for this transaction.
    const auto claimed =
        env.Db.Exec(kClaimKey, {TValue(env.Session), TValue(request.Key), TValue(request.Method),
                                TValue(fingerprint), TValue(plat::TClock::Now())});
    if (claimed == 1) {
        // Counted up to the bound only, so the check costs no more as keys pile up.
        const auto held = env.Db.QueryOne(
            "SELECT COUNT(*) FROM (SELECT 1 FROM CHAVEESCRITA WHERE DSHASHSESSAO = ? LIMIT ?) K",
            {TValue(env.Session), TValue(static_cast<double>(env.MaxSessionKeys) + 1)});
        if (held && (*held)[0].Float() > env.MaxSessionKeys)
            throw plat::EOperatorError("Esta sessão já fez " + std::to_string(env.MaxSessionKeys) +
                                       " gravações com chave de repetição; entre novamente no "
                                       "sistema para continuar. Nada foi gravado.");
        return;
    }
    const auto first = env.Db.QueryOne(
        "SELECT NMMETODO, DSHASHARGUMENTO FROM CHAVEESCRITA WHERE DSHASHSESSAO = ? AND "
        "DSCHAVEESCRITA = ?",
        {TValue(env.Session), TValue(request.Key)});
    if (!first || (*first)[0].Text() != request.Method || (*first)[1].Text() != fingerprint)
        throw plat::EOperatorError("A chave de gravação " + plat::Shown(request.Key) +
                                   " já foi usada nesta sessão por outra chamada; nada foi "
                                   "gravado.");
    applied_ = true;
}

void TWriteTransaction::Commit() {
    try {
        WithDbErrors("commit", [&] { tx_.Commit(); });
        return;
    } catch (const EDbError& e) {
        if (e.Kind() != EDbError::TKind::CommitUnknown || key_.empty() || !env_.OpenConnection)
            throw;
    }
    // During a failover the new primary takes seconds to appear: look until the time allowed.
    std::optional<bool> stored;
    std::string last = "no connection could be opened";
    do {
        try {
            auto db = env_.OpenConnection();
            db->SetDeadline(env_.SettleBy);
            stored = KeyStored(*db);
        } catch (const EDbError& e) {
            last = e.what();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    } while (!stored && std::chrono::steady_clock::now() < env_.SettleBy);
    if (!stored)
        throw EDbError(EDbError::TKind::CommitUnknown,
                       "commit: the connection broke during COMMIT and the write's key could "
                       "not be read: " +
                           last);
    if (!*stored)
        throw EDbError(EDbError::TKind::Connection,
                       "commit: the connection broke during COMMIT; the write's key is not "
                       "stored, so the write was not applied");
}

bool TWriteTransaction::KeyStored(TDatabase& db) const {
    // Claiming the key waits for any transaction that still holds it uncommitted, so the answer
    // is final: a claim that takes it proves the first write never committed (and this claim is
    // rolled back, so the client's resend applies the write afresh).
    auto probe = db.WriteTransaction();
    const auto claimed = db.Exec(kClaimKey, {TValue(env_.Session), TValue(key_), TValue(method_),
                                             TValue(fingerprint_), TValue(plat::TClock::Now())});
    probe.Rollback();
    return claimed == 0;
}

} // namespace zep::server::detail
