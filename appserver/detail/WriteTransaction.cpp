#include "appserver/detail/WriteTransaction.h"

#include "appserver/Passwords.h"
#include "platform/data/Format.h"

namespace zep::server::detail {

using plat::TValue;

std::string CallFingerprint(const plat::TCallRequest& request) {
    std::string text = request.Method;
    for (const plat::TRemoteValue& a : request.Args) {
        // Kind and a separator that no text of the arguments decides: a length prefix.
        std::string content;
        switch (a.GetKind()) {
        case plat::TRemoteValue::Kind::Empty:
            break;
        case plat::TRemoteValue::Kind::Text:
            content = a.Text();
            break;
        case plat::TRemoteValue::Kind::Number:
            content = plat::FloatToText(a.Number());
            break;
        case plat::TRemoteValue::Kind::Date:
            content = plat::DateTimeToIso(a.Date());
            break;
        case plat::TRemoteValue::Kind::Packet:
            content = a.Packet();
            break;
        }
        text += '\x1f' + std::to_string(static_cast<int>(a.GetKind())) + ':' +
                std::to_string(content.size()) + ':' + content;
    }
    for (std::size_t i : request.ByRef)
        text += "\x1e" + std::to_string(i);
    // The hash of stored secrets serves here too: a fixed-size text that stands for the call.
    return TokenHash(text);
}

TWriteTransaction::TWriteTransaction(TCallEnv& env, const plat::TCallRequest& request)
    : tx_(env.Db.WriteTransaction()) {
    if (request.Key.empty())
        return;
    if (request.Key.size() > 64)
        throw plat::EOperatorError("Chave de gravação inválida na chamada " + request.Method + ".");
    const std::string fingerprint = CallFingerprint(request);
    // Inserted first: a repeat running at the same time waits here for this transaction.
    const auto claimed = env.Db.Exec(
        "INSERT INTO CHAVEESCRITA (DSHASHSESSAO, DSCHAVEESCRITA, NMMETODO, DSHASHARGUMENTO, "
        "DTINCCHAVE) VALUES (?, ?, ?, ?, ?) ON CONFLICT (DSHASHSESSAO, DSCHAVEESCRITA) DO NOTHING",
        {TValue(env.Session), TValue(request.Key), TValue(request.Method), TValue(fingerprint),
         TValue(plat::TClock::Now())});
    if (claimed == 1)
        return;
    const auto first = env.Db.QueryOne(
        "SELECT NMMETODO, DSHASHARGUMENTO FROM CHAVEESCRITA WHERE DSHASHSESSAO = ? AND "
        "DSCHAVEESCRITA = ?",
        {TValue(env.Session), TValue(request.Key)});
    if (!first || (*first)[0].Text() != request.Method || (*first)[1].Text() != fingerprint)
        throw plat::EOperatorError("A chave de gravação " + request.Key +
                                   " já foi usada nesta sessão por outra chamada; nada foi "
                                   "gravado.");
    applied_ = true;
}

void TWriteTransaction::Commit() {
    WithDbErrors("commit", [&] { tx_.Commit(); });
}

} // namespace zep::server::detail
