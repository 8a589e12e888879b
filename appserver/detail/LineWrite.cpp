/*
 * Turns a packet of line changes into INSERT, UPDATE and DELETE statements built from the column
 * list of a TLineTable. Run decodes the whole packet, checks that its lines share one operation,
 * opens the transaction, locks the operation and only then applies the lines one by one. Derived
 * classes supply the business rules through CheckOperation and CheckLine. Updates and deletes read
 * the stored row again and compare it with the original the client sent. A refusal leaves before
 * the commit at the end of Run.
 */
#include "appserver/detail/LineWrite.h"

#include "appserver/Codes.h"
#include "appserver/detail/PacketWriter.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

namespace zep::server::detail::write {

using plat::TChange;
using plat::TValue;

namespace {

const char* const kCompany = kCompanyField.data();
const char* const kNumber = "NRSEQCAPAOPEBEM";
const char* const kItem = "NRSEQITCAPAOPE";
const char* const kSimul = "IDSIMULOPERABEM";

} // namespace

// The clock is read once here, so all lines written by one writer carry the same time. The
// environment and the table are held by reference and must outlive the writer.
TLineWriter::TLineWriter(TCallEnv& env, const TLineTable& table)
    : env_(env), db_(env.Db), table_(table), now_(plat::TClock::Now()) {}

const TValue& TLineWriter::Value(const TRecord& r, const char* column) const {
    return r.Values[static_cast<std::size_t>(Col(table_.Columns, column))];
}

std::string TLineWriter::TextOf(const TRecord& r, const char* column) const {
    return Text(Value(r, column));
}

std::string TLineWriter::Name(const TRecord& r) const {
    const std::string code = TextOf(r, table_.LineColumn);
    return std::string(table_.Record) + (code.empty() ? "" : " " + plat::Shown(code)) +
           " do item " + plat::Shown(TextOf(r, kItem)) + " da operação " +
           plat::Shown(TextOf(r, kNumber)) + " da empresa " + plat::Shown(TextOf(r, kCompany));
}

std::vector<TEntry> TLineWriter::Decode(const TArgs& args) const {
    const plat::TRemoteValue& changes = args.Raw(0);
    if (!changes.IsPacket() || !plat::IsChangePacket(changes.Packet()))
        throw plat::EOperatorError(plat::Shown(args.Method()) +
                                   ": as alterações devem ser enviadas como um "
                                   "pacote de alterações.");
    // The decoding the company check read: what it checked is what is written.
    const plat::TChangePacket& p = args.ChangePacket(0);
    const std::vector<TRecordField>& cols = table_.Columns;
    // Maps each packet position to a table column. With table columns company, number, item and
    // packet fields item, other, company, the map is 2, -1, 0, and the field the table lacks is
    // skipped below.
    std::vector<int> map;
    for (const auto& f : p.Fields)
        map.push_back(FieldIndex(cols, f.Name));
    // Columns the packet does not send, or that a short row leaves out, keep a default value and
    // stay marked as not present.
    auto read = [&](const std::vector<TValue>& row) {
        TRecord r{std::vector<TValue>(cols.size()), std::vector<bool>(cols.size(), false)};
        for (std::size_t i = 0; i < map.size() && i < row.size(); ++i) {
            if (map[i] < 0)
                continue;
            r.Values[static_cast<std::size_t>(map[i])] = row[i];
            r.Present[static_cast<std::size_t>(map[i])] = true;
        }
        // Types and sizes first, as for operations, so that a long text is refused before any
        // copy of it.
        const std::string sent = Name(r);
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (r.Present[c])
                r.Values[c] = Normalize(cols[c], r.Values[c], sent);
        // Codes at their widths, so "7" and "007" name one entry.
        auto adjust = [&](const char* column, int width) {
            TValue& v = r.Values[static_cast<std::size_t>(Col(cols, column))];
            if (v.IsText())
                v = TValue(Ajusta(v.TextView(), width));
        };
        adjust(kCompany, kWidthEmpresa);
        adjust(kNumber, kWidthNumero);
        adjust(kItem, kWidthNumero);
        for (const auto& [column, width] : table_.Codes)
            adjust(column, width);
        const std::string name = Name(r);
        // A key sent as something other than text has the text "" here, so it is refused before it
        // can reach a WHERE clause.
        if (TextOf(r, kCompany).size() != kWidthEmpresa)
            Refuse(name, "código de empresa inválido");
        if (TextOf(r, kNumber).size() != kWidthNumero)
            Refuse(name, "número de operação inválido");
        if (TextOf(r, kItem).size() != kWidthNumero)
            Refuse(name, "número de item inválido");
        return r;
    };
    std::vector<TEntry> out;
    for (const TChange& c : p.Changes) {
        // An insert leaves Original empty and a delete leaves Current empty, so later code must
        // pick the side that was filled.
        TEntry e{c.Operation, {}, {}};
        if (c.Operation != TChange::Op::Insert)
            e.Original = read(c.Original);
        if (c.Operation != TChange::Op::Delete)
            e.Current = read(c.Current);
        out.push_back(std::move(e));
    }
    return out;
}

void TLineWriter::Run(const TArgs& args) {
    const plat::TCallRequest& request = args.Request();
    if (args.Raw(0).IsEmpty())
        return;
    std::vector<TEntry> entries = Decode(args);
    if (entries.empty())
        return;
    // For an update the key comes from the original record, the one that names the stored row; a
    // differing key in the current record is caught later by Update.
    auto keyOf = [](const TEntry& e) -> const TRecord& {
        return e.Op == TChange::Op::Insert ? e.Current : e.Original;
    };
    const std::string company = TextOf(keyOf(entries.front()), kCompany),
                      number = TextOf(keyOf(entries.front()), kNumber);
    bool onlyDeletes = true;
    for (const TEntry& e : entries) {
        // Only one operation is locked below, the one of the first entry, so a line of another
        // operation would be written without its lock.
        if (TextOf(keyOf(e), kCompany) != company || TextOf(keyOf(e), kNumber) != number)
            Refuse(Name(keyOf(e)), "um pacote deve conter registros de uma só operação");
        onlyDeletes = onlyDeletes && e.Op == TChange::Op::Delete;
    }
    TWriteTransaction tx(env_, request);
    if (tx.Applied())
        return;
    const auto op = LockOperation(db_, company, number);
    const std::string opName = OperationName(company, number);
    if (!op) {
        // Lines go with their operation: deleting them once it is gone has nothing left to do.
        if (onlyDeletes)
            return;
        Refuse(opName, "operação não cadastrada");
    }
    // Runs once for the packet and before any line is touched, also when the packet holds only
    // deletes.
    CheckOperation(*op, opName);
    for (const TEntry& e : entries) {
        const TRecord& key = keyOf(e);
        if (op->Item.empty())
            Refuse(Name(key), "a operação não tem item");
        if (TextOf(key, kItem) != op->Item)
            Refuse(Name(key),
                   "o item " + TextOf(key, kItem) + " não é o item da operação (" + op->Item + ")");
        switch (e.Op) {
        case TChange::Op::Insert: {
            // Insert fills in the simulation indicator and the stamps, so it works on a copy and
            // the decoded entry stays as sent.
            TRecord line = e.Current;
            Insert(line, *op);
            break;
        }
        case TChange::Op::Update:
            Update(e, *op);
            break;
        // A delete does not go through CheckLine; it depends on the operation checks above and on
        // the comparison with the stored row.
        case TChange::Op::Delete:
            Delete(e.Original);
            break;
        }
    }
    tx.Commit();
}

// Gives indexes into the table's columns, in their declared order. Stored relies on that order to
// match the result's values to columns by position.
std::vector<int> TLineWriter::StoredColumns() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < table_.Columns.size(); ++i)
        if (IsStored(table_.Columns[i]))
            out.push_back(static_cast<int>(i));
    return out;
}

// The four placeholders stand in the same order as the values of KeyParams: company, operation,
// item, line code. Change both together.
std::string TLineWriter::KeyWhere() const {
    return std::string(" WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? AND NRSEQITCAPAOPE = ? AND ") +
           table_.LineColumn + " = ?";
}

std::vector<TValue> TLineWriter::KeyParams(const TRecord& r) const {
    return {Value(r, kCompany), Value(r, kNumber), Value(r, kItem), Value(r, table_.LineColumn)};
}

std::optional<TRecord> TLineWriter::Stored(const TRecord& key) {
    const std::vector<TRecordField>& cols = table_.Columns;
    const std::vector<int> stored = StoredColumns();
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < stored.size(); ++k)
        sql += (k ? ", " : "") + std::string(cols[static_cast<std::size_t>(stored[k])].Name);
    sql += std::string(" FROM ") + table_.Table + KeyWhere();
    sql += db_.Dialect().ForUpdate();
    const auto row = db_.QueryOne(sql, KeyParams(key));
    if (!row)
        return std::nullopt;
    TRecord r{std::vector<TValue>(cols.size()), std::vector<bool>(cols.size(), false)};
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const auto c = static_cast<std::size_t>(stored[k]);
        // Stored values pass through the same Normalize as the packet's values, so that
        // RequireUnchanged compares like with like.
        r.Values[c] = Normalize(cols[c], AsFieldType((*row)[k], cols[c].Type), "registro gravado");
        r.Present[c] = true;
    }
    return r;
}

// Overwrites whatever the client sent in the stamp columns: date columns get the writer's time,
// the others the session's operator. Inclusion stamps are set only on an insert.
void TLineWriter::Stamp(TRecord& r, bool inclusion) const {
    for (std::size_t c = 0; c < table_.Columns.size(); ++c) {
        const TRecordField& col = table_.Columns[c];
        if (col.Role != TFieldRole::Stamp || (IsInclusionStamp(col) && !inclusion))
            continue;
        r.Values[c] = col.Type == plat::TFieldType::DateTime ? TValue(now_) : TValue(env_.Operator);
        r.Present[c] = true;
    }
}

void TLineWriter::Exec(const std::string& sql, const std::vector<TValue>& params,
                       const std::string& name) {
    try {
        db_.Exec(sql, params);
    } catch (const EDbError& e) {
        TranslateDbError(e, name);
    }
}

// An empty indicator is accepted and filled in; a different one is refused rather than silently
// replaced.
void TLineWriter::RequireSimulation(TRecord& line, const std::string& name) const {
    const std::string simul = TextOf(line, kSimul);
    if (!simul.empty() && simul != kSimulacao)
        Refuse(name, "indicador de simulação inválido");
    line.Values[static_cast<std::size_t>(Col(table_.Columns, kSimul))] = TValue(kSimulacao);
}

// The indicator is set before CheckLine, so the rules see its final value, while the stamps are
// added only after the rules have passed.
void TLineWriter::Insert(TRecord& line, const TLockedOperation& op) {
    const std::string name = Name(line);
    RequireSimulation(line, name);
    CheckLine(line, op, name, true);
    Stamp(line, true);
    std::string columns, marks;
    std::vector<TValue> params;
    // An empty parameter list marks the first column, so three columns give "?, ?, ?". Stored
    // columns that were not sent are inserted too, with the value they hold in the record.
    for (int c : StoredColumns()) {
        columns += (params.empty() ? "" : ", ") +
                   std::string(table_.Columns[static_cast<std::size_t>(c)].Name);
        marks += params.empty() ? "?" : ", ?";
        params.push_back(line.Values[static_cast<std::size_t>(c)]);
    }
    Exec(std::string("INSERT INTO ") + table_.Table + " (" + columns + ") VALUES (" + marks + ")",
         params, name);
}

void TLineWriter::Update(const TEntry& e, const TLockedOperation& op) {
    const std::string name = Name(e.Original);
    // Both keys were already brought to their widths in Decode, so "7" against "007" in a code
    // column does not count as a change of key.
    if (KeyParams(e.Original) != KeyParams(e.Current))
        Refuse(name, std::string("empresa, operação, item e ") + table_.LineLabel +
                         " não podem ser alterados");
    const auto stored = Stored(e.Original);
    if (!stored)
        Refuse(name, "registro excluído por outro operador");
    // The comparison must come before the merge: it refuses the update if the row no longer
    // matches what the client read. The rules then check the merged record, not just the fields
    // sent.
    RequireUnchanged(table_.Columns, e.Original, *stored, name);
    TRecord merged = MergeChanges(table_.Columns, *stored, e.Original, e.Current);
    RequireSimulation(merged, name);
    CheckLine(merged, op, name, false);
    Stamp(merged, false);
    std::string sql = std::string("UPDATE ") + table_.Table + " SET ";
    std::vector<TValue> params;
    for (int c : StoredColumns()) {
        const TRecordField& col = table_.Columns[static_cast<std::size_t>(c)];
        // Leaves the creation stamps out of the SET list, so the row keeps those it was inserted
        // with.
        if (IsInclusionStamp(col))
            continue;
        sql += (params.empty() ? "" : ", ") + std::string(col.Name) + " = ?";
        params.push_back(merged.Values[static_cast<std::size_t>(c)]);
    }
    // The key values go last because the WHERE clause follows the SET list: with five columns set,
    // parameters six to nine are the key.
    const auto key = KeyParams(merged);
    params.insert(params.end(), key.begin(), key.end());
    Exec(sql + KeyWhere(), params, name);
}

void TLineWriter::Delete(const TRecord& original) {
    const std::string name = Name(original);
    const auto stored = Stored(original);
    if (!stored)
        return; // already gone: a repeat after a lost reply
    // A row that exists but was changed since the client read it is refused, unlike a missing row,
    // which counts as done.
    RequireUnchanged(table_.Columns, original, *stored, name);
    Exec(std::string("DELETE FROM ") + table_.Table + KeyWhere(), KeyParams(original), name);
}

} // namespace zep::server::detail::write
