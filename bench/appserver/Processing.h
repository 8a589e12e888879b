/*
 * Puts pending transfers into a database and processes them with plain SQL. PendingTransfers picks
 * assets, builds a header and an item for each through AddOperation and stores them in one
 * transaction. The numbers it returns are the input of BareProcessing, called once per number.
 * BareProcessing reads the operation and its asset, updates the asset, records a snapshot and
 * marks the header processed. It writes the same group, months and rate that PendingTransfers
 * stored, so these values have to change together.
 */
#pragma once
/// Pending transfers ready to process, and what one processing runs bare: shared by the
/// server's processing bench and the bulk run's.

#include "appserver/Database.h"
#include "bench/appserver/Batch.h"
#include "bench/support/BenchData.h"
#include "bench/support/Floors.h"
#include "records/OperationRecords.h"

#include <string>
#include <vector>

namespace zepbench {

using plat::TValue;
using zep::server::TDatabase;
using zep::server::TRow;

/// Stores `count` pending transfers of assets that pass every processing check (new group
/// 000001, whose 300 months exceed what any other group's asset has depreciated); returns their
/// numbers.
inline std::vector<std::string> PendingTransfers(TDatabase& conn, int count) {
    std::vector<std::string> assets;
    // The fixed order makes the same data yield the same assets on each copy of the database.
    conn.QueryEach("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDGRUPOBEM <> "
                   "'000001' AND DTBAIXATOTABEMA IS NULL ORDER BY CDBEMATIVO",
                   {}, [&](const TRow& r) {
                       // The callback doesn't stop the query, so rows past the count are read and
                       // ignored. With fewer matching assets than asked for, fewer transfers are
                       // stored and fewer numbers returned, so callers seed a surplus.
                       if (static_cast<int>(assets.size()) < count)
                           assets.push_back(r[0].Text());
                   });
    TBatch batch;
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Numbers run up from 2000000: the first asset gets 2000000 and the thousandth 2000999.
        // The bulk bench selects these operations by numbers from '0002000000' on, so the base
        // must stay in step with it.
        const std::string n = ZeroPadded(2000000 + static_cast<int>(i));
        // One string serves as header and item number, as each header has a single item. The rate
        // follows from the months as 1200 / 300 = 4, like the old 1200 / 120 = 10.
        AddOperation(batch, n, n, assets[i], 300, 4);
        // AddOperation has just written group 000005 into the last item row, so the override must
        // come after it.
        batch.Items.Rows.back()[static_cast<std::size_t>(
            zep::FieldIndex(zep::ItemLayout(), "CDGRUPOITCNOVO"))] = TValue("000001");
        numbers.push_back(n);
    }
    std::vector<std::string> hNames, iNames;
    auto hRows = StoredRows(batch.Headers, zep::HeaderLayout(), hNames);
    const auto iRows = StoredRows(batch.Items, zep::ItemLayout(), iNames);
    // The header's asset comes from the item at the same index. Positions 0 and 2 are the asset's
    // places in the stored columns, so a change in either layout's order moves them.
    // BareProcessing reads the asset from the header and depends on this copy.
    for (std::size_t r = 0; r < hRows.size(); ++r)
        hRows[r][0] = iRows[r][2];
    auto tx = conn.WriteTransaction();
    conn.InsertRows("CAPAOPERABEM", hNames, hRows);
    conn.InsertRows("ITCAPAOPERABEM", iNames, iRows);
    tx.Commit();
    return numbers;
}

/// What one processing runs, statement by statement, without the server around it.
inline void BareProcessing(TDatabase& db, const std::string& number, int key) {
    // The clause is appended directly after the last placeholder, so it has to bring its own
    // leading space.
    const std::string lock(db.Dialect().ForUpdate());
    auto tx = db.WriteTransaction();
    // A repeated key would insert nothing and make the run cheaper, so the caller passes a
    // different key for each operation.
    db.Exec("INSERT INTO CHAVEESCRITA (DSHASHSESSAO, DSCHAVEESCRITA, NMMETODO, DSHASHARGUMENTO, "
            "DTINCCHAVE) VALUES ('bare', ?, 'SetProcessar', 'x', ?) ON CONFLICT "
            "(DSHASHSESSAO, DSCHAVEESCRITA) DO NOTHING",
            {TValue(std::to_string(key)), TValue(plat::TClock::Now())});
    const TValue n(number), c("01");
    // The result is used without a test for a missing row: the number must be one that
    // PendingTransfers stored.
    const std::string asset = db.QueryOne("SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE CDEMPRESA "
                                          "= ? AND NRSEQCAPAOPEBEM = ?",
                                          {c, n})
                                  ->at(0)
                                  .Text();
    const auto a = db.QueryOne(
        "SELECT DTBAIXATOTABEMA, DTULTDEPBEM, DTINIDEPRECBEM, QTMESJADEPBEM, QTMESJADEPBEMFIS, "
        "VRJADEPBEMATIVO, CDGRUPOBEM, CDTIPODEPREC, VRTAXANODEPBEM, QTMESDEPBEM, QTMESFALTADBEM, "
        "DTFINDEPBEM, VRINIDEPBEM, VRFALTADEPBEM, QTMESDEPBEMFISC, QTMESFALTDBEMFIS, "
        "VRTXANODEPBEMFI, VRFALTDEPBEMFIS FROM BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?" +
            lock,
        {c, TValue(asset)});
    // The results of this and the next four reads are dropped; they run for their cost alone.
    db.QueryOne("SELECT CDBEMATIVO, IDSITCAPAOPER, IDIDENTCAPAOPER, IDTIPOFECHAOPER, "
                "DTCAPAOPEBEM, NRORDPROCBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND "
                "NRSEQCAPAOPEBEM = ?" +
                    lock,
                {c, n});
    db.QueryOne("SELECT NRSEQITCAPAOPE, CDBEMATIVO, CDGRUPOITCNOVO, CDTIPDEPITCNOVO, "
                "QTMESDEPITCNOVO, VRTAXDEPITCNOVO, VRFALTADEPNOVO FROM ITCAPAOPERABEM WHERE "
                "CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?" +
                    lock,
                {c, n});
    db.QueryOne("SELECT QTMESDEPREGRBEM, QTMESDEPREFISC, IDDEPRECIAGRBEM, IDDEPRECIAFISC FROM "
                "GRUPOBEM WHERE CDEMPRESA = ? AND CDGRUPOBEM = '000001'",
                {c});
    db.QueryOne("SELECT NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC WHERE CDEMPRESA = ? AND "
                "CDTIPODEPREC = '000001'",
                {c});
    // The date test is half-open, from today up to but not including tomorrow, so any time of
    // today matches. The last condition leaves out the operation itself.
    db.QueryOne("SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ? "
                "AND IDIDENTCAPAOPER = '09' AND IDTIPOFECHAOPER = 'C' AND IDSITCAPAOPER IN ('2', "
                "'4') AND DTCAPAOPEBEM >= ? AND DTCAPAOPEBEM < ? AND NRSEQCAPAOPEBEM <> ?",
                {c, TValue(asset), TValue(plat::TClock::Today()),
                 TValue(plat::TClock::Today().AddDays(1)), n});
    const auto top = db.QueryOne(
        "SELECT MAX(NRORDPROCBEM) FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
        {c, TValue(asset)});
    // MAX gives one row even when no operation of the asset has an order yet; its value is then
    // null and the order becomes 1. After a highest order of 3 it becomes 4.
    const double order = (top->at(0).IsFloat() ? top->at(0).Float() : 0.0) + 1;
    // Positions 3 and 4 are the two counts of months already depreciated, so the column order of
    // the asset's SELECT matters. With 50 months done, 300 - 50 = 250 remain.
    const double done = a->at(3).Float();
    db.Exec("UPDATE BEMATIVO SET CDGRUPOBEM = ?, CDTIPODEPREC = ?, QTMESDEPBEM = ?, "
            "QTMESDEPBEMFISC = ?, QTMESFALTADBEM = ?, QTMESFALTDBEMFIS = ?, VRTAXANODEPBEM = ?, "
            "VRTXANODEPBEMFI = ?, DTFINDEPBEM = ? WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
            {TValue("000001"), TValue("000001"), TValue(300.0), TValue(300.0), TValue(300 - done),
             TValue(300 - a->at(4).Float()), TValue(4.0), TValue(4.0),
             TValue(plat::TClock::Today().AddDays(9000)), c, TValue(asset)});
    // One row for each of the nine columns the UPDATE sets; the two lists have to match. The old
    // and new values are the fixed numbers 1 and 2 even for text and date columns, as only the
    // number and shape of the rows count here.
    std::vector<TRow> snapshot;
    for (const char* column :
         {"CDGRUPOBEM", "CDTIPODEPREC", "QTMESDEPBEM", "QTMESDEPBEMFISC", "QTMESFALTADBEM",
          "QTMESFALTDBEMFIS", "VRTAXANODEPBEM", "VRTXANODEPBEMFI", "DTFINDEPBEM"})
        snapshot.push_back({c, n, TValue(column), TValue(), TValue(1.0), TValue(), TValue(),
                            TValue(2.0), TValue()});
    db.InsertRows("SNAPPROCBEM",
                  {"CDEMPRESA", "NRSEQCAPAOPEBEM", "NMCOLUNABEM", "DSANTERIOR", "VRANTERIOR",
                   "DTANTERIOR", "DSGRAVADO", "VRGRAVADO", "DTGRAVADO"},
                  snapshot);
    // State 2 takes the operation out of the pending state 1 that AddOperation gave it.
    db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = '2', NRORDPROCBEM = ?, CDOPEPROCCAPA = "
            "'000000000001', DTPROCCAPAOPER = ?, CDRESPPROCCAPA = '000000000002' WHERE "
            "CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
            {TValue(order), TValue(plat::TClock::Now()), c, n});
    // The commit comes once per operation, so its cost is part of each one measured.
    tx.Commit();
}

} // namespace zepbench
