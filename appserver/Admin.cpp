/*
 * Carries out administrative work directly on the database: it turns a text into connection
 * settings, grants and checks operators' access to companies, releases or reopens monthly
 * accounting lots, and lists operators, grants and lots. The two writers follow one pattern: typed
 * codes go through Ajusta, a write transaction opens, lookups refuse what is unknown, and only
 * then does a single statement write, followed by the commit. A refusal therefore leaves before
 * anything has been written. The listings read through Rows, which turns each result row into
 * texts, and two of them then adjust those texts.
 */
#include "appserver/Admin.h"

#include "appserver/Codes.h"
#include "platform/data/Format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zep::server {

// The order of the tests matters: known prefixes come first, then the refusal of an unknown word
// before a colon, and a bare path last. "pg:host=x" has only letters before its colon and is
// refused, while "./a:b.db" has a slash there and is taken as a file.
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
    } else if (const auto colon = text.find(':');
               colon != std::string::npos && colon > 0 &&
               std::all_of(text.begin(), text.begin() + colon, [](unsigned char c) {
                   return std::isalnum(c) || c == '+' || c == '-' || c == '.';
               })) {
        // A word and a colon is a mistyped product, not a file name.
        throw plat::EOperatorError("Banco de dados \"" + text.substr(0, colon + 1) +
                                   "…\" não reconhecido: use sqlite:ARQUIVO ou "
                                   "postgresql:CONEXAO.");
    } else {
        s.Path = text;
    }
    // Both an empty text and a bare "sqlite:" arrive here with an empty path.
    if (s.Product == TProduct::SQLite && s.Path.empty())
        throw plat::EOperatorError("Informe o arquivo do banco de dados SQLite.");
    return s;
}

void RequireExistingDatabase(const TDbSettings& settings) {
    // A PostgreSQL setting passes unchecked, as it names no local file.
    if (settings.Product == TProduct::SQLite && !std::filesystem::exists(settings.Path))
        throw plat::EOperatorError("O arquivo de banco de dados " + settings.Path +
                                   " não existe; para criá-lo, execute zep-server migrate.");
}

void SetCompanyGrant(TDatabase& db, const std::string& opText, const std::string& companyText,
                     bool granted) {
    const std::string op = Ajusta(opText, kWidthOperador);
    const std::string company = Ajusta(companyText, kWidthEmpresa);
    // The lookups and the write share one transaction, so the grant is decided and stored as one
    // unit.
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {plat::TValue(op)}))
        throw plat::EOperatorError("Operador " + plat::Shown(op) + " não cadastrado.");
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {plat::TValue(company)}))
        throw plat::EOperatorError("Empresa " + plat::Shown(company) + " não cadastrada.");
    // A repeated grant hits the conflict clause and keeps its first DTINCACESSO. A revoke that
    // matches no row deletes nothing and is no error.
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
    // The left join tells three cases apart: no row means the company does not exist and passes, a
    // row with a null means it exists without a grant, and a row with a code means it is granted.
    // The codes are compared as given, so callers must pass them in stored form.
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
    // A lot is keyed by the first day of its month: "2024-05" becomes "2024-05-01". The length
    // test keeps out a full date such as "2024-05-01", which has 10 characters.
    if (month.size() != 7 || !plat::TryIsoToDateTime(month + "-01", first))
        throw plat::EOperatorError("Mês inválido: \"" + plat::Shown(month) + "\" (use aaaa-mm).");
    // An empty operator skips the lookup and is stored as a null author.
    const std::string opCode = op.empty() ? std::string() : Ajusta(op, kWidthOperador);
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {plat::TValue(company)}))
        throw plat::EOperatorError("Empresa " + plat::Shown(company) + " não cadastrada.");
    if (!opCode.empty() && !db.QueryOne("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?",
                                        {plat::TValue(opCode)}))
        throw plat::EOperatorError("Operador " + opCode + " não cadastrado.");
    // Reopening a month that never had a lot would make one out of nothing.
    if (!released && !db.QueryOne("SELECT IDLIBLOTECTBL FROM LOTECTBL WHERE CDEMPRESA = ? AND "
                                  "DTMESLOTECTBL = ?",
                                  {plat::TValue(company), plat::TValue(first)}))
        throw plat::EOperatorError("A empresa " + company + " não tem lote contábil em " +
                                   plat::Shown(month) + " para reabrir.");
    // One statement serves both directions. A reopen finds its row, as checked above, and takes
    // the update path; releasing a lot already released stamps it again with the new time and
    // author.
    db.Exec("INSERT INTO LOTECTBL (CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL, DTATULOTECTBL, "
            "CDOPEATULOTECTBL) VALUES (?, ?, ?, ?, ?) ON CONFLICT (CDEMPRESA, DTMESLOTECTBL) "
            "DO UPDATE SET IDLIBLOTECTBL = excluded.IDLIBLOTECTBL, "
            "DTATULOTECTBL = excluded.DTATULOTECTBL, CDOPEATULOTECTBL = excluded.CDOPEATULOTECTBL",
            {plat::TValue(company), plat::TValue(first), plat::TValue(released ? "S" : "N"),
             plat::TValue(plat::TClock::Now()),
             opCode.empty() ? plat::TValue() : plat::TValue(opCode)});
    tx.Commit();
}

namespace {

/// The rows as texts; the columns in `dates` are stored dates (ISO texts on SQLite).
TListing Rows(TDatabase& db, const std::string& sql, const std::vector<plat::TValue>& params,
              const std::vector<std::size_t>& dates = {}) {
    TListing out;
    db.QueryEach(sql, params, [&](const TRow& r) {
        std::vector<std::string> line;
        for (std::size_t i = 0; i < r.size(); ++i) {
            // Positions count from zero in the select list, so {1, 3} in ListLots marks
            // DTMESLOTECTBL and DTATULOTECTBL.
            const bool date = std::find(dates.begin(), dates.end(), i) != dates.end();
            line.push_back(plat::ValueToText(date ? TDatabase::DateOf(r[i]) : r[i]));
        }
        out.push_back(std::move(line));
    });
    return out;
}

} // namespace

TListing ListOperators(TDatabase& db) {
    TListing out = Rows(db,
                        "SELECT O.CDOPERADOR, O.NMOPERADOR, CASE WHEN S.CDOPERADOR IS NULL THEN "
                        "'N' ELSE 'S' END FROM OPERADOR O LEFT JOIN ACESSOOPERADOR S ON "
                        "S.CDOPERADOR = O.CDOPERADOR ORDER BY O.CDOPERADOR",
                        {});
    // The grants are read with one more query per operator, after the first result has been read
    // to its end. An operator without grants still gets a fourth column, an empty text.
    for (auto& line : out) {
        std::string companies;
        for (const TRow& r : db.Query("SELECT CDEMPRESA FROM ACESSOEMPRESA WHERE CDOPERADOR = ? "
                                      "ORDER BY CDEMPRESA",
                                      {plat::TValue(line[0])}))
            companies += (companies.empty() ? "" : ",") + r[0].Text();
        line.push_back(companies);
    }
    return out;
}

TListing ListGrants(TDatabase& db) {
    return Rows(db,
                "SELECT CDOPERADOR, CDEMPRESA, DTINCACESSO FROM ACESSOEMPRESA "
                "ORDER BY CDOPERADOR, CDEMPRESA",
                {}, {2});
}

// Rows gives the month as a day-first date, and the loop at the end cuts it down: "01/05/2024"
// yields "2024" from position 6 and "05" from position 3, hence "2024-05". Sorting happens in SQL
// on the stored date, before this rewriting.
TListing ListLots(TDatabase& db, const std::string& companyText) {
    // Emptiness means all companies, so an empty text is kept away from Ajusta.
    const std::string company =
        companyText.empty() ? std::string() : Ajusta(companyText, kWidthEmpresa);
    const std::string select = "SELECT CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL, DTATULOTECTBL, "
                               "CDOPEATULOTECTBL FROM LOTECTBL";
    const std::string order = " ORDER BY CDEMPRESA, DTMESLOTECTBL";
    TListing out = company.empty() ? Rows(db, select + order, {}, {1, 3})
                                   : Rows(db, select + " WHERE CDEMPRESA = ?" + order,
                                          {plat::TValue(company)}, {1, 3});
    // The month as it is named on the command line.
    for (auto& line : out)
        if (line[1].size() >= 10)
            line[1] = line[1].substr(6, 4) + "-" + line[1].substr(3, 2);
    return out;
}

} // namespace zep::server
