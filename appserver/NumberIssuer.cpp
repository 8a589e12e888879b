#include "appserver/NumberIssuer.h"

#include "appserver/Codes.h"
#include "platform/data/Value.h"

namespace zep::server {

using plat::TValue;

std::string TNumberIssuer::Next(TDatabase& db, const std::string& companyText, TKind kind) {
    const std::string company = Ajusta(companyText, kWidthEmpresa);
    std::lock_guard lock(mutex_);
    TRange& r = ranges_[{company, kind}];
    if (r.Next > r.Last) {
        r.Last = Reserve(db, company, kind);
        r.Next = r.Last - block_ + 1;
    }
    const long long n = r.Next++;
    if (n > 9999999999LL)
        throw plat::EOperatorError("Numeração esgotada para a empresa " + company + ".");
    return ZeroPad(n, kWidthNumero);
}

long long TNumberIssuer::Reserve(TDatabase& db, const std::string& company, TKind kind) {
    const bool op = kind == TKind::Operation;
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {TValue(company)}))
        throw plat::EOperatorError("Empresa " + company + " não cadastrada.");
    // A company's first draw creates its counter above any number already stored.
    const auto top =
        db.QueryOne(op ? "SELECT MAX(NRSEQCAPAOPEBEM) FROM CAPAOPERABEM WHERE CDEMPRESA = ?"
                       : "SELECT MAX(NRSEQITCAPAOPE) FROM ITCAPAOPERABEM WHERE CDEMPRESA = ?",
                    {TValue(company)});
    const double highest = top && (*top)[0].IsText() ? std::atof((*top)[0].Text().c_str()) : 0.0;
    const auto row = db.QueryOne(
        "INSERT INTO SEQNUMERO (CDEMPRESA, IDSEQNUMERO, NRULTSEQNUMERO) VALUES (?, ?, ?) "
        "ON CONFLICT (CDEMPRESA, IDSEQNUMERO) DO UPDATE SET NRULTSEQNUMERO = "
        "(CASE WHEN SEQNUMERO.NRULTSEQNUMERO < ? THEN ? ELSE SEQNUMERO.NRULTSEQNUMERO END) + ? "
        "RETURNING NRULTSEQNUMERO",
        {TValue(company), TValue(op ? "C" : "I"), TValue(highest + block_), TValue(highest),
         TValue(highest), TValue(static_cast<double>(block_))});
    tx.Commit();
    return static_cast<long long>(row->at(0).Float());
}

} // namespace zep::server
