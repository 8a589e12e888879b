#include "appserver/NumberIssuer.h"

#include "appserver/Codes.h"
#include "platform/data/Format.h"
#include "platform/data/Value.h"

#include <algorithm>

namespace zep::server {

using plat::TValue;

std::string TNumberIssuer::Next(TDatabase& db, const std::string& companyText, TKind kind) {
    const std::string company = Ajusta(companyText, kWidthEmpresa);
    std::lock_guard lock(mutex_);
    TRange& r = ranges_[{company, kind}];
    for (;;) {
        if (r.Next > r.Last) {
            r.Last = Reserve(db, company, kind);
            r.Next = r.Last - block_ + 1;
        }
        const long long n = r.Next++;
        if (n > 9999999999LL)
            throw plat::EOperatorError("Numeração esgotada para a empresa " + plat::Shown(company) +
                                       ".");
        // A client may have stored a number of this block before it was handed out here (it was
        // issued, by the block): that one is passed over rather than handed out a second time.
        const std::string number = ZeroPad(n, kWidthNumero);
        if (!db.QueryOne(kind == TKind::Operation
                             ? "SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND "
                               "NRSEQCAPAOPEBEM = ?"
                             : "SELECT NRSEQITCAPAOPE FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? AND "
                               "NRSEQITCAPAOPE = ?",
                         {TValue(company), TValue(number)}))
            return number;
    }
}

long long TNumberIssuer::Reserve(TDatabase& db, const std::string& company, TKind kind) {
    const bool op = kind == TKind::Operation;
    auto tx = db.WriteTransaction();
    if (!db.QueryOne("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = ?", {TValue(company)}))
        throw plat::EOperatorError("Empresa " + plat::Shown(company) + " não cadastrada.");
    // A company's first draw creates its counter above any number already stored.
    const auto top =
        db.QueryOne(op ? "SELECT MAX(NRSEQCAPAOPEBEM) FROM CAPAOPERABEM WHERE CDEMPRESA = ?"
                       : "SELECT MAX(NRSEQITCAPAOPE) FROM ITCAPAOPERABEM WHERE CDEMPRESA = ?",
                    {TValue(company)});
    const double highest = top && (*top)[0].IsText() ? std::atof((*top)[0].Text().c_str()) : 0.0;
    // Only a counter's creation looks at what is stored (numbers written before there was one,
    // by the seeding): a stored number is an issued one, below the counter, and never pushes it.
    const auto row = db.QueryOne(
        "INSERT INTO SEQNUMERO (CDEMPRESA, IDSEQNUMERO, NRULTSEQNUMERO) VALUES (?, ?, ?) "
        "ON CONFLICT (CDEMPRESA, IDSEQNUMERO) DO UPDATE SET NRULTSEQNUMERO = "
        "SEQNUMERO.NRULTSEQNUMERO + ? RETURNING NRULTSEQNUMERO",
        {TValue(company), TValue(op ? "C" : "I"), TValue(highest + block_),
         TValue(static_cast<double>(block_))});
    const auto last = static_cast<long long>(row->at(0).Float());
    db.Exec("INSERT INTO NUMEROEMITIDO (CDEMPRESA, IDSEQNUMERO, NRPRISEQNUMERO, NRULTSEQNUMERO) "
            "VALUES (?, ?, ?, ?)",
            {TValue(company), TValue(op ? "C" : "I"),
             TValue(static_cast<double>(last - block_ + 1)), TValue(static_cast<double>(last))});
    tx.Commit();
    return last;
}

std::optional<std::string> TNumberIssuer::FirstNotIssued(TDatabase& db, const std::string& company,
                                                         TKind kind,
                                                         const std::set<std::string>& numbers) {
    if (numbers.empty())
        return std::nullopt;
    // The issued blocks are few (one per reservation): read them once for the whole packet.
    std::vector<std::pair<long long, long long>> blocks;
    db.QueryEach("SELECT NRPRISEQNUMERO, NRULTSEQNUMERO FROM NUMEROEMITIDO WHERE CDEMPRESA = ? "
                 "AND IDSEQNUMERO = ?",
                 {TValue(company), TValue(kind == TKind::Operation ? "C" : "I")},
                 [&](const TRow& r) {
                     blocks.emplace_back(static_cast<long long>(r[0].Float()),
                                         static_cast<long long>(r[1].Float()));
                 });
    for (const std::string& number : numbers) {
        if (number.size() != static_cast<std::size_t>(kWidthNumero) ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return number;
        const long long n = std::stoll(number);
        if (std::none_of(blocks.begin(), blocks.end(),
                         [&](const auto& b) { return n >= b.first && n <= b.second; }))
            return number;
    }
    return std::nullopt;
}

} // namespace zep::server
