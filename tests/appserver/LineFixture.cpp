#include "tests/appserver/LineFixture.h"

#include "platform/data/Format.h"

namespace zeptest {

using plat::TValue;

void InsertOperation(zep::server::TDatabase& db, const TFixtureOperation& op) {
    const TValue now(plat::TClock::Now()), by("000000000002");
    const bool transfer = op.Type == "000009";
    db.Exec("INSERT INTO CAPAOPERABEM (CDEMPRESA, NRSEQCAPAOPEBEM, CDBEMATIVO, CDMOTIVOOPER, "
            "CDOPEATUCAPA, CDOPEINCCAPA, CDOPERESPOPERA, CDTIPOOPERBEM, DTCAPAOPEBEM, "
            "DTATUCAPAOPER, DTINCCAPAOPER, IDIDENTCAPAOPER, IDSITCAPAOPER, IDTIPOFECHAOPER) "
            "VALUES (?, ?, ?, '000001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {TValue(op.Company), TValue(op.Number), TValue(op.Asset), by, by, by, TValue(op.Type),
             TValue(plat::TClock::Today()), now, now, TValue(transfer ? "09" : "06"),
             TValue(op.Situation), TValue(op.Closing)});
    db.Exec("INSERT INTO ITCAPAOPERABEM (CDEMPRESA, NRSEQCAPAOPEBEM, NRSEQITCAPAOPE, "
            "IDSIMULOPERABEM, CDBEMATIVO, CDOPEATUITCAPA, CDOPEINCITCAPA, DTINCITCAPAOPER, "
            "DTATUITCAPAOPER) VALUES (?, ?, ?, 'R', ?, ?, ?, ?, ?)",
            {TValue(op.Company), TValue(op.Number), TValue(op.Number), TValue(op.Asset), by, by,
             now, now});
}

void InsertEntry(zep::server::TDatabase& db, const std::string& number, const std::string& order,
                 const std::string& side, const std::string& account, const std::string& history,
                 double value) {
    const TValue now(plat::TClock::Now()), by("000000000002");
    db.Exec("INSERT INTO CTBLITCAPAOPER (CDEMPRESA, IDSIMULOPERABEM, NRSEQCAPAOPEBEM, "
            "NRSEQITCAPAOPE, NRSEQCTBLITCAPA, IDTIPOOPERCONT, VRCONTCTBLITC, DTINCCTBLITC, "
            "CDOPEATUCTBLITC, CDOPEINCCTBLITC, DTATUOPECTBLITC, CDHISTPADR, CDCONTCTBL) "
            "VALUES ('01', 'R', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {TValue(number), TValue(number), TValue(order), TValue(side), TValue(value), now, by,
             by, now, TValue(history), TValue(account)});
}

void InsertCharacteristicLine(zep::server::TDatabase& db, const std::string& number,
                              const std::string& code, const std::string& text,
                              const std::string& company) {
    const TValue now(plat::TClock::Now()), by("000000000002");
    db.Exec("INSERT INTO ESPECITCAPAOPER (CDEMPRESA, IDSIMULOPERABEM, NRSEQCAPAOPEBEM, "
            "NRSEQITCAPAOPE, CDESPECIFICABEM, DSESPECITCAPAOP, DTINCESPEOPERA, CDOPEINCESPOPER, "
            "DTATUOPEESPOPER, CDOPEATUESPOPER) VALUES (?, 'R', ?, ?, ?, ?, ?, ?, ?, ?)",
            {TValue(company), TValue(number), TValue(number), TValue(code),
             text.empty() ? TValue() : TValue(text), now, by, now, by});
}

std::string QueryText(zep::server::TDatabase& db, const std::string& sql) {
    const auto row = db.QueryOne(sql);
    // A missing row and a NULL both give an empty text, so callers cannot tell them apart.
    if (!row || (*row)[0].IsNull())
        return {};
    return (*row)[0].IsText() ? (*row)[0].Text() : plat::FloatToText((*row)[0].Float());
}

int QueryCount(zep::server::TDatabase& db, const std::string& sql) {
    // Relies on the query returning a row, as a plain COUNT does even when nothing matches.
    return static_cast<int>(db.QueryOne(sql)->at(0).Float());
}

} // namespace zeptest
