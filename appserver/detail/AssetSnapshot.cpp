/*
 * Writes a processing's calculated values to its asset in BEMATIVO and can later undo them.
 * ApplyProcessing stores one SNAPPROCBEM row per column with the value before and the value
 * written; RestoreProcessing compares the written values with the asset's present figures before
 * putting the old ones back. Both take the present values from op.Figures(), so those must be the
 * asset's figures as they stand before the update. Each value is spread over a text, a number and
 * a date column, of which at most one is filled.
 */
#include "appserver/detail/AssetSnapshot.h"

#include <algorithm>
#include <cmath>

namespace zep::server::detail {

using plat::TValue;

namespace {

/// A value in the typed columns of the snapshot: text, number, date.
std::vector<TValue> Typed(const TValue& v) {
    // The order text, number, date must match the DS, VR, DT column order in both snapshot
    // statements and the offsets FromTyped reads.
    return {v.IsText() ? v : TValue(), v.IsFloat() ? v : TValue(), v.IsDateTime() ? v : TValue()};
}

// Takes the first filled column of the three that start at `first`; the date column is also the
// one read when all are null.
TValue FromTyped(const TRow& r, std::size_t first) {
    if (!r[first].IsNull())
        return r[first];
    if (!r[first + 1].IsNull())
        return r[first + 1];
    return TDatabase::DateOf(r[first + 2]);
}

} // namespace

bool SameStored(const TValue& a, const TValue& b) {
    // Two nulls are the same, but a null never equals a value, not even zero or an empty text.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    // The tolerance is relative to the first value but not below 1e-9: for 1000000 it is 0.001,
    // for 0.5 it is 0.000000001.
    if (a.IsFloat() && b.IsFloat())
        return std::fabs(a.Float() - b.Float()) <= 1e-9 * std::max(1.0, std::fabs(a.Float()));
    // Days become milliseconds, and a difference under half of one counts as the same instant.
    if (a.IsDateTime() && b.IsDateTime())
        return std::fabs(a.DateTime().Days() - b.DateTime().Days()) * 86400000.0 < 0.5;
    return a.IsText() && b.IsText() && a.Text() == b.Text();
}

void ApplyProcessing(TDatabase& db, const TOperationFigures& op, const TAssetChanges& changes) {
    if (changes.empty())
        return;
    std::string sql = "UPDATE BEMATIVO SET ";
    std::vector<TValue> params;
    std::vector<TRow> snapshot;
    // One pass builds the SET list, its parameters and the snapshot rows, so they cannot drift
    // apart. An empty params marks the first column, which is why the WHERE values are appended
    // only after the loop.
    for (const auto& [column, value] : changes) {
        sql += (params.empty() ? "" : ", ") + column + " = ?";
        params.push_back(value);
        TRow row{TValue(op.Company()), TValue(op.Number()), TValue(column)};
        for (const TValue& v : Typed(op.Figures().at(column)))
            row.push_back(v);
        for (const TValue& v : Typed(value))
            row.push_back(v);
        snapshot.push_back(std::move(row));
    }
    sql += " WHERE CDEMPRESA = ? AND CDBEMATIVO = ?";
    params.emplace_back(op.Company());
    params.emplace_back(op.Asset());
    try {
        db.Exec(sql, params);
    } catch (const EDbError& e) {
        // Only a violated check constraint is explained to the operator as a calculated value out
        // of range; other database errors go on unchanged.
        if (e.Kind() != EDbError::TKind::Check)
            throw;
        op.Refuse("os valores calculados para o bem ficam fora do domínio permitido (" +
                  e.Constraint() + ")");
    }
    // A snapshot left by an earlier processing that was cancelled is gone already; one still
    // here would be a fault of the situation checks.
    db.InsertRows("SNAPPROCBEM",
                  {"CDEMPRESA", "NRSEQCAPAOPEBEM", "NMCOLUNABEM", "DSANTERIOR", "VRANTERIOR",
                   "DTANTERIOR", "DSGRAVADO", "VRGRAVADO", "DTGRAVADO"},
                  snapshot);
}

void RestoreProcessing(TDatabase& db, const TOperationFigures& op) {
    const auto rows = db.Query("SELECT NMCOLUNABEM, DSANTERIOR, VRANTERIOR, DTANTERIOR, "
                               "DSGRAVADO, VRGRAVADO, DTGRAVADO FROM SNAPPROCBEM WHERE "
                               "CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? ORDER BY NMCOLUNABEM",
                               {TValue(op.Company()), TValue(op.Number())});
    // Without this stop the statement below would be built with an empty SET list.
    if (rows.empty())
        op.Refuse("a operação não tem os valores anteriores do bem para restaurar");
    std::string sql = "UPDATE BEMATIVO SET ";
    std::vector<TValue> params;
    for (const TRow& r : rows) {
        const std::string column = r[0].Text();
        // Column names go into the statement: only those processing writes are accepted.
        const auto& known = ProcessedAssetColumns();
        if (std::find(known.begin(), known.end(), column) == known.end())
            op.Refuse("coluna " + column + " desconhecida nos valores anteriores do bem");
        const auto current = op.Figures().find(column);
        // Columns 4 to 6 of the row hold what the processing wrote, columns 1 to 3 what was there
        // before. A later change to a single column refuses the whole restoration, and since the
        // update runs after the loop, no column has been put back by then.
        if (current == op.Figures().end() || !SameStored(current->second, FromTyped(r, 4)))
            op.Refuse("o bem " + op.Asset() + " foi alterado depois do processamento (campo " +
                      column + "); o processamento não pode ser cancelado");
        sql += (params.empty() ? "" : ", ") + column + " = ?";
        params.push_back(FromTyped(r, 1));
    }
    sql += " WHERE CDEMPRESA = ? AND CDBEMATIVO = ?";
    params.emplace_back(op.Company());
    params.emplace_back(op.Asset());
    db.Exec(sql, params);
    // Dropping the snapshot lets the same operation be processed again and write its rows anew.
    db.Exec("DELETE FROM SNAPPROCBEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
            {TValue(op.Company()), TValue(op.Number())});
}

} // namespace zep::server::detail
