/*
 * Brings the database up to the version this binary knows, then raises the number counters from
 * the numbers found in the tables. Each migration leaves its own row in VERSAOESQUEMA, and the
 * greatest row decides where the next run resumes. The counters are synchronised even when no
 * migration was due.
 */
#include "appserver/Schema.h"

#include "platform/data/Format.h"

#include <algorithm>
#include <string>

namespace zep::server {
namespace {

using plat::TValue;

constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS VERSAOESQUEMA ("
                                      " NRVERSAOESQUEMA INTEGER NOT NULL,"
                                      " DTAPLICESQUEMA TIMESTAMP NOT NULL,"
                                      " CONSTRAINT PK_VERSAOESQUEMA PRIMARY KEY (NRVERSAOESQUEMA))";

/// Counter kinds and where their numbers are stored.
struct TCounterSource {
    const char* Kind;
    const char* Table;
    const char* Column;
};
constexpr TCounterSource kCounters[] = {
    {"C", "CAPAOPERABEM", "NRSEQCAPAOPEBEM"},
    {"I", "ITCAPAOPERABEM", "NRSEQITCAPAOPE"},
};

} // namespace

int SchemaVersion(TDatabase& db) {
    db.ExecScript(kVersionTable);
    const auto row = db.QueryOne("SELECT MAX(NRVERSAOESQUEMA) FROM VERSAOESQUEMA");
    // MAX over an empty table still returns one row, holding NULL; that is no float and so counts
    // as version 0.
    return row && (*row)[0].IsFloat() ? static_cast<int>((*row)[0].Float()) : 0;
}

std::vector<int> Migrate(TDatabase& db) {
    const int current = SchemaVersion(db);
    const int latest = db::LatestVersion();
    if (current > latest)
        throw plat::EOperatorError("O banco de dados está na versão " + std::to_string(current) +
                                   " do esquema, mais nova que a versão " + std::to_string(latest) +
                                   " deste servidor.");
    std::vector<int> applied;
    for (const db::TMigration& m : db::MigrationsFor(db.Product())) {
        // Comparing with a single maximum needs the list in ascending order: if 3 were committed
        // before 2 failed, the next run would skip 2.
        if (m.Version <= current)
            continue;
        // The scripts and their version row share one transaction, so a version is recorded only
        // together with its changes.
        auto tx = db.WriteTransaction();
        for (const std::string& script : m.Scripts)
            db.ExecScript(script);
        db.Exec("INSERT INTO VERSAOESQUEMA (NRVERSAOESQUEMA, DTAPLICESQUEMA) VALUES (?, ?)",
                {TValue(m.Version), TValue(plat::TClock::Now())});
        tx.Commit();
        applied.push_back(m.Version);
    }
    SyncCounters(db);
    return applied;
}

void SyncCounters(TDatabase& db) {
    auto tx = db.WriteTransaction();
    for (const TCounterSource& c : kCounters) {
        // Numbers are zero-padded to one width, so the greatest text is the greatest number.
        const std::string sql = std::string("SELECT CDEMPRESA, MAX(") + c.Column + ") FROM " +
                                c.Table + " GROUP BY CDEMPRESA";
        for (const TRow& r : db.Query(sql)) {
            // A company whose numbers are all NULL has no maximum and gets no counter row from
            // here.
            if (!r[1].IsText())
                continue;
            const long long highest = std::atoll(r[1].Text().c_str());
            // A counter only rises: a stored 50 stays 50 when the highest number is 42, and
            // becomes 57 when it is 57.
            db.Exec("INSERT INTO SEQNUMERO (CDEMPRESA, IDSEQNUMERO, NRULTSEQNUMERO) "
                    "VALUES (?, ?, ?) ON CONFLICT (CDEMPRESA, IDSEQNUMERO) DO UPDATE SET "
                    "NRULTSEQNUMERO = CASE WHEN SEQNUMERO.NRULTSEQNUMERO < excluded.NRULTSEQNUMERO "
                    "THEN excluded.NRULTSEQNUMERO ELSE SEQNUMERO.NRULTSEQNUMERO END",
                    {r[0], TValue(c.Kind), TValue(static_cast<double>(highest))});
        }
    }
    tx.Commit();
}

} // namespace zep::server
