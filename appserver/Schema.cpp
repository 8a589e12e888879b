/*
 * Brings a database up to the migration scripts built into this binary, and refuses one whose
 * records disagree with them. Migrate creates the two bookkeeping tables and then takes one of two
 * routes: BringOver when just version numbers are recorded, otherwise CheckRecorded followed by
 * the scripts that have no record. Both routes end in Apply, which commits a script together with
 * its record, and SyncCounters runs after either. CheckSchema makes the same comparison but
 * applies no script. All state between calls lives in the database.
 */
#include "appserver/Schema.h"

#include "platform/data/Format.h"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace zep::server {
namespace {

using plat::TValue;

// The primary key on the version number is what the ON CONFLICT clause in Record relies on.
constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS VERSAOESQUEMA ("
                                      " NRVERSAOESQUEMA INTEGER NOT NULL,"
                                      " DTAPLICESQUEMA TIMESTAMP NOT NULL,"
                                      " CONSTRAINT PK_VERSAOESQUEMA PRIMARY KEY (NRVERSAOESQUEMA))";

// The hash column fits a hex SHA-256 exactly: 32 bytes at two digits each make 64 characters.
constexpr const char* kFileTable = "CREATE TABLE IF NOT EXISTS MIGRACAOESQUEMA ("
                                   " NMARQMIGRACAO VARCHAR(100) NOT NULL,"
                                   " DSHASHMIGRACAO VARCHAR(64) NOT NULL,"
                                   " DTAPLICMIGRACAO TIMESTAMP NOT NULL,"
                                   " CONSTRAINT PK_MIGRACAOESQUEMA PRIMARY KEY (NMARQMIGRACAO))";

/// Counter kinds and where their numbers are stored.
struct TCounterSource {
    // Stored as IDSEQNUMERO, which together with the company identifies a row of SEQNUMERO.
    const char* Kind;
    // Table and column are spliced into the SQL text, because identifiers cannot be bound as
    // parameters, so they must stay literals.
    const char* Table;
    const char* Column;
};
constexpr TCounterSource kCounters[] = {
    {"C", "CAPAOPERABEM", "NRSEQCAPAOPEBEM"},
    {"I", "ITCAPAOPERABEM", "NRSEQITCAPAOPE"},
};

/// The hex SHA-256 of a file's text: what is recorded when it is applied.
std::string Checksum(const std::string& text) {
    // sodium_init returns 1 when the library is already initialised, so just a negative result is
    // a failure. The static keeps the outcome, and a failure makes later calls throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char hash[crypto_hash_sha256_BYTES];
    // The hash covers the exact bytes, so even a changed space or line ending in a script makes it
    // differ from its record.
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // Two digits per byte plus the terminating zero: 2 * 32 + 1 = 65.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// Must run before the bookkeeping tables are read, as those queries fail on a missing table.
void EnsureBookkeeping(TDatabase& db) {
    db.ExecScript(kVersionTable);
    db.ExecScript(kFileTable);
}

/// The files recorded in the database, by name, with their checksums.
std::map<std::string, std::string> Recorded(TDatabase& db) {
    std::map<std::string, std::string> out;
    for (const TRow& r : db.Query("SELECT NMARQMIGRACAO, DSHASHMIGRACAO FROM MIGRACAOESQUEMA"))
        out[r[0].Text()] = r[1].Text();
    return out;
}

bool Exists(TDatabase& db, const std::string& sql, const std::vector<TValue>& params) {
    return db.QueryOne(sql, params).has_value();
}

// The name must be given in upper case, since only the catalog's side is folded: "bem" would not
// match a table BEM. On PostgreSQL, current_schema() keeps a table of the same name in another
// schema from counting.
bool TableExists(TDatabase& db, const std::string& table) {
    if (db.Product() == TProduct::SQLite)
        return Exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = ?",
                      {TValue(table)});
    return Exists(db,
                  "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                  "AND upper(table_name) = ?",
                  {TValue(table)});
}

bool ColumnExists(TDatabase& db, const std::string& table, const std::string& column) {
    if (db.Product() == TProduct::SQLite)
        return TableExists(db, table) &&
               Exists(db, "SELECT 1 FROM pragma_table_info(?) WHERE upper(name) = ?",
                      {TValue(table), TValue(column)});
    return Exists(db,
                  "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                  "AND upper(table_name) = ? AND upper(column_name) = ?",
                  {TValue(table), TValue(column)});
}

bool IndexExists(TDatabase& db, const std::string& index) {
    if (db.Product() == TProduct::SQLite)
        return Exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND upper(name) = ?",
                      {TValue(index)});
    return Exists(db,
                  "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                  "AND upper(indexname) = ?",
                  {TValue(index)});
}

/// How much of a file's objects the database holds: all, none, or some (with what is missing).
struct TPresence {
    // BringOver asks just whether this is zero; Missing carries the labels shown to the operator.
    int Present = 0;
    std::vector<std::string> Missing;
};

// A script creating one table and two indexes, one of them absent, gives Present = 2 and one entry
// in Missing.
TPresence PresenceOf(TDatabase& db, const db::TSchemaObjects& objects) {
    TPresence p;
    auto count = [&](bool exists, std::string name) {
        if (exists)
            ++p.Present;
        else
            p.Missing.push_back(std::move(name));
    };
    for (const std::string& t : objects.Tables)
        count(TableExists(db, t), "tabela " + t);
    for (const auto& [t, c] : objects.Columns)
        count(ColumnExists(db, t, c), "coluna " + t + "." + c);
    for (const std::string& i : objects.Indexes)
        count(IndexExists(db, i), "índice " + i);
    return p;
}

// Call it inside a transaction, so that the name and the version are recorded together or not at
// all.
void Record(TDatabase& db, const db::TMigrationScript& m) {
    db.Exec("INSERT INTO MIGRACAOESQUEMA (NMARQMIGRACAO, DSHASHMIGRACAO, DTAPLICMIGRACAO) "
            "VALUES (?, ?, ?)",
            {TValue(m.Name), TValue(Checksum(m.Sql)), TValue(plat::TClock::Now())});
    // Scripts may share a version, and a database being brought over already holds some; the
    // existing row and its date then stay.
    db.Exec("INSERT INTO VERSAOESQUEMA (NRVERSAOESQUEMA, DTAPLICESQUEMA) VALUES (?, ?) "
            "ON CONFLICT (NRVERSAOESQUEMA) DO NOTHING",
            {TValue(m.Version), TValue(plat::TClock::Now())});
}

// With `run` false the script is taken as already in place and is just recorded.
void Apply(TDatabase& db, const db::TMigrationScript& m, bool run) {
    auto tx = db.WriteTransaction();
    if (run)
        db.ExecScript(m.Sql);
    Record(db, m);
    tx.Commit();
}

/// A database recorded by version only (before files were recorded by name): each file is
/// judged by what it creates, since a version number alone cannot tell a file added later below
/// it. Runs once; afterwards every file is recorded.
std::vector<std::string> BringOver(TDatabase& db, const std::vector<db::TMigrationScript>& files) {
    // Judge every file before changing anything, so a refusal leaves the database as it was.
    std::vector<bool> run;
    for (const db::TMigrationScript& m : files) {
        const db::TSchemaObjects objects = db::ObjectsOf(m.Sql);
        // A script that creates no table, column or index leaves nothing to judge by, so it is
        // run.
        if (objects.Empty()) {
            run.push_back(true);
            continue;
        }
        const TPresence p = PresenceOf(db, objects);
        // One table present and one index missing is neither applied nor absent: running the
        // script could collide with the table, and recording it would hide the missing index.
        if (p.Present > 0 && !p.Missing.empty()) {
            std::string missing;
            for (const std::string& what : p.Missing)
                missing += (missing.empty() ? "" : ", ") + what;
            throw plat::EOperatorError("A migração " + m.Name +
                                       " está aplicada só em parte neste banco de dados (falta: " +
                                       missing + "); corrija o banco antes de migrar.");
        }
        // Here the objects are either all present, giving false, or all missing, giving true.
        run.push_back(p.Present == 0);
    }
    std::vector<std::string> applied;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Apply(db, files[i], run[i]);
        if (run[i])
            applied.push_back(files[i].Name);
    }
    return applied;
}

/// Refuses a database whose records do not match this binary's files: one changed after it was
/// applied, or one this binary does not have (a newer server migrated it).
void CheckRecorded(const std::map<std::string, std::string>& recorded,
                   const std::vector<db::TMigrationScript>& files) {
    // The pointers refer into `files`, which has to outlive this map.
    std::map<std::string, const db::TMigrationScript*> byName;
    for (const db::TMigrationScript& m : files)
        byName[m.Name] = &m;
    // The loop goes over the records, not the files: a file without a record passes here and is
    // left to the caller.
    for (const auto& [name, checksum] : recorded) {
        const auto it = byName.find(name);
        if (it == byName.end())
            throw plat::EOperatorError("O banco de dados tem a migração " + name +
                                       ", que este servidor não conhece: use um servidor mais "
                                       "novo.");
        if (Checksum(it->second->Sql) != checksum)
            throw plat::EOperatorError("A migração " + name +
                                       " gravada no banco de dados difere do arquivo deste "
                                       "servidor.");
    }
}

// A new database has both tables empty, so this is false and Migrate applies the scripts by the
// ordinary route.
bool RecordedByVersionOnly(TDatabase& db) {
    return db.QueryOne("SELECT 1 FROM MIGRACAOESQUEMA").has_value() == false &&
           db.QueryOne("SELECT 1 FROM VERSAOESQUEMA").has_value();
}

} // namespace

int SchemaVersion(TDatabase& db) {
    db.ExecScript(kVersionTable);
    const auto row = db.QueryOne("SELECT MAX(NRVERSAOESQUEMA) FROM VERSAOESQUEMA");
    // MAX over an empty table still returns one row, holding NULL; the IsFloat test turns that
    // into 0.
    return row && (*row)[0].IsFloat() ? static_cast<int>((*row)[0].Float()) : 0;
}

std::vector<std::string> Migrate(TDatabase& db) {
    EnsureBookkeeping(db);
    const std::vector<db::TMigrationScript> files = db::MigrationsFor(db.Product());
    std::vector<std::string> applied;
    if (RecordedByVersionOnly(db)) {
        applied = BringOver(db, files);
    } else {
        // Nothing is applied until the existing records have passed CheckRecorded.
        const auto recorded = Recorded(db);
        CheckRecorded(recorded, files);
        for (const db::TMigrationScript& m : files)
            if (!recorded.contains(m.Name)) {
                Apply(db, m, true);
                applied.push_back(m.Name);
            }
    }
    // Comes last because it queries the operation tables, which must exist by then. It also runs
    // when no script was applied.
    SyncCounters(db);
    return applied;
}

// A database recorded by version only has no names yet, so it is refused at the first file until
// Migrate has brought it over.
void CheckSchema(TDatabase& db) {
    EnsureBookkeeping(db);
    const std::vector<db::TMigrationScript> files = db::MigrationsFor(db.Product());
    const auto recorded = Recorded(db);
    CheckRecorded(recorded, files);
    for (const db::TMigrationScript& m : files)
        if (!recorded.contains(m.Name))
            throw plat::EOperatorError("O banco de dados não tem a migração " + m.Name +
                                       " deste servidor: execute zep-server migrate.");
}

void SyncCounters(TDatabase& db) {
    auto tx = db.WriteTransaction();
    for (const TCounterSource& c : kCounters) {
        // Numbers are zero-padded to one width, so the greatest text is the greatest number.
        const std::string sql = std::string("SELECT CDEMPRESA, MAX(") + c.Column + ") FROM " +
                                c.Table + " GROUP BY CDEMPRESA";
        // One row per company; a company without operations yields no row and its counter is left
        // alone.
        for (const TRow& r : db.Query(sql)) {
            if (!r[1].IsText())
                continue;
            // The padding does not matter to the conversion: "000042" gives 42.
            const long long highest = std::atoll(r[1].Text().c_str());
            // Creates a missing counter or raises a lower one, but does not reduce it: with 42 as
            // the highest number, a counter at 40 becomes 42 and one at 50 stays. Running it again
            // changes nothing. CASE is used because SQLite and PostgreSQL name the greater-of-two
            // function differently.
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
