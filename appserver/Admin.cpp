#include "appserver/Admin.h"

#include "appserver/Codes.h"
#include "platform/data/Format.h"

namespace zep::server {

TDbSettings ParseDatabase(const std::string& text) {
    TDbSettings s;
    auto strip = [&](const char* prefix) {
        const std::string p(prefix);
        return text.rfind(p, 0) == 0 ? std::optional(text.substr(p.size())) : std::nullopt;
    };
    if (auto pg = strip("postgresql:"); pg && pg->rfind("//", 0) != 0) {
        s.Product = TProduct::PostgreSQL;
        s.ConnInfo = *pg;
    } else if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
        s.Product = TProduct::PostgreSQL;
        s.ConnInfo = text;
    } else if (auto lite = strip("sqlite:")) {
        s.Path = *lite;
    } else {
        s.Path = text;
    }
    if (s.Product == TProduct::SQLite && s.Path.empty())
        throw plat::EOperatorError("Informe o arquivo do banco de dados SQLite.");
    return s;
}

void SetCompanyGrant(TDatabase& db, const std::string& opText, const std::string& companyText,
                     bool granted) {
    const std::string op = Ajusta(opText, kWidthOperador);
    const std::string company = Ajusta(companyText, kWidthEmpresa);
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {plat::TValue(company)}))
        throw plat::EOperatorError("Empresa " + plat::Shown(company) + " não cadastrada.");
    if (granted)
        db.Exec("INSERT INTO ACESSOEMPRESA (CDOPERADOR, CDEMPRESA, DTINCACESSO) VALUES (?, ?, ?) "
                "ON CONFLICT (CDOPERADOR, CDEMPRESA) DO NOTHING",
                {plat::TValue(op), plat::TValue(company), plat::TValue(plat::TClock::Now())});
    else
        db.Exec("DELETE FROM ACESSOEMPRESA WHERE CDOPERADOR = ? AND CDEMPRESA = ?",
                {plat::TValue(op), plat::TValue(company)});
    tx.Commit();
}

void RequireCompanyGrant(TDatabase& db, const std::string& op, const std::string& company) {
    const auto row = db.QueryOne("SELECT A.CDEMPRESA FROM EMPRESA E LEFT JOIN ACESSOEMPRESA A ON "
                                 "A.CDEMPRESA = E.CDEMPRESA AND A.CDOPERADOR = ? "
                                 "WHERE E.CDEMPRESA = ?",
                                 {plat::TValue(op), plat::TValue(company)});
    if (row && (*row)[0].IsNull())
        throw plat::EOperatorError("Operador sem acesso à empresa " + plat::Shown(company) + ".");
}

void SetLotReleased(TDatabase& db, const std::string& companyText, const std::string& month,
                    bool released, const std::string& op) {
    const std::string company = Ajusta(companyText, kWidthEmpresa);
    plat::TDateTime first;
    if (month.size() != 7 || !plat::TryIsoToDateTime(month + "-01", first))
        throw plat::EOperatorError("Mês inválido: \"" + plat::Shown(month) + "\" (use aaaa-mm).");
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {plat::TValue(company)}))
        throw plat::EOperatorError("Empresa " + plat::Shown(company) + " não cadastrada.");
    db.Exec("INSERT INTO LOTECTBL (CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL, DTATULOTECTBL, "
            "CDOPEATULOTECTBL) VALUES (?, ?, ?, ?, ?) ON CONFLICT (CDEMPRESA, DTMESLOTECTBL) "
            "DO UPDATE SET IDLIBLOTECTBL = excluded.IDLIBLOTECTBL, "
            "DTATULOTECTBL = excluded.DTATULOTECTBL, CDOPEATULOTECTBL = excluded.CDOPEATULOTECTBL",
            {plat::TValue(company), plat::TValue(first), plat::TValue(released ? "S" : "N"),
             plat::TValue(plat::TClock::Now()),
             op.empty() ? plat::TValue() : plat::TValue(Ajusta(op, kWidthOperador))});
    tx.Commit();
}

} // namespace zep::server
