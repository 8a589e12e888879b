// SetTransContabil: stores operation headers and items in one transaction, all or nothing.
//
// Change packets come from the transfer screen (one operation, any of insert, update, delete);
// whole data packets come from the batch screen (every row a new operation). Updates and deletes
// are checked against the stored rows (optimistic concurrency); a new pending transfer of an
// asset to a group that already has one is refused under a lock on the asset.

#include "appserver/Codes.h"
#include "appserver/detail/Log.h"
#include "appserver/detail/Methods.h"
#include "appserver/detail/Records.h"
#include "appserver/detail/WriteRecords.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace zep::server::detail {
namespace {

using plat::TChange;
using plat::TFieldType;
using plat::TValue;

using namespace write;

/// Runs the write of one call.
class TWriter {
public:
    // The clock is read once here, so the inclusion and update stamps written by one call carry
    // the same moment however long the call runs. The environment and the request are held by
    // reference and must outlive the writer.
    TWriter(TCallEnv& env, const plat::TCallRequest& request)
        : env_(env), request_(request), db_(env.Db), now_(plat::TClock::Now()) {}

    // Works in three stages: checks that need no database, writes inside one transaction, and the
    // statistics refresh after the commit. The entries are taken by value because the stages fill
    // them in (situation, identification, asset, stamps) before they are stored. A refusal leaves
    // by exception, so it skips Commit and whatever follows it.
    void Run(std::vector<TEntry> headers, std::vector<TEntry> items, bool whole) {
        // A change packet may carry a header without its item, for example when only the header
        // was edited, so the strict one-to-one pairing is asked of whole packets alone.
        if (whole)
            PairWholePackets(headers, items);
        RequireDeletedItemsGoWithTheirOperation(headers, items);
        for (TEntry& e : headers)
            if (e.Op == TChange::Op::Insert)
                CheckNewHeader(e.Current);
        for (TEntry& e : items)
            if (e.Op != TChange::Op::Delete)
                CheckItemFigures(e.Current);
        // The transaction opens after the checks above, so a malformed packet is refused without
        // taking a lock. From here to Commit the order of the steps matters, because later steps
        // read the members that earlier ones fill.
        TWriteTransaction tx(env_, request_);
        // A request the transaction reports as applied ends here. Running it again would compare
        // the caller's original values with rows that the first run had already changed.
        if (tx.Applied())
            return;
        LockAssets(headers, items);
        LockHeaders(headers, items);
        // Needs touched_, which LockAssets has just filled, and must run before the first delete,
        // since CheckPendingTransfers starts from the stored state and then discounts what this
        // call changed.
        LoadPendingTransfers();
        // Items go before headers because deleting a header cascades to its item. In the reverse
        // order DeleteItem would find nothing stored, take it for a repeat and return without
        // comparing the item with what the caller had read. Deleting first also frees an operation
        // for a replacement item inserted further down.
        for (TEntry& e : items)
            if (e.Op == TChange::Op::Delete)
                DeleteItem(e.Original);
        for (TEntry& e : headers)
            if (e.Op == TChange::Op::Delete)
                DeleteHeader(e.Original);
        // New headers must exist before InsertItems runs, which also uses newHeaders_ to tell
        // items of new operations from items added to stored ones.
        InsertHeaders(headers, items);
        // Header updates precede the item writes because InsertItems and UpdateItem may also set
        // the header's CDBEMATIVO. With this order the asset named by the item is the one that
        // remains.
        for (TEntry& e : headers)
            if (e.Op == TChange::Op::Update)
                UpdateHeader(e);
        InsertItems(headers, items);
        for (TEntry& e : items)
            if (e.Op == TChange::Op::Update)
                UpdateItem(e);
        // Runs after the writes because they fill placed_, replacedItems_ and opIdent_, and before
        // Commit so that a duplicate transfer still undoes the whole call.
        CheckPendingTransfers();
        tx.Commit();
        RefreshStatistics(headers.size() + items.size());
    }

private:
    /// A batch of this many rows or more changes the operation tables enough that reads planned
    /// on the old statistics go wrong (a nested loop over the assets), long before autovacuum.
    static constexpr std::size_t kAnalyzeRows = 2000;

    /// The write is committed: a failure here is logged, not reported as a failed write.
    void RefreshStatistics(std::size_t rows) {
        // Headers and items count together: a batch of 1000 operations with their 1000 items
        // reaches 2000 and is analyzed, while 999 of each gives 1998 and is not.
        if (rows < kAnalyzeRows)
            return;
        try {
            db_.Analyze({"CAPAOPERABEM", "ITCAPAOPERABEM"});
        } catch (const EDbError& e) {
            LogEvent("analyze", {{"result", "error"}, {"detail", e.what()}});
        }
    }

    // ---- checks without the database

    /// Each header of a whole packet pairs with exactly one item by company and number.
    void PairWholePackets(const std::vector<TEntry>& headers, const std::vector<TEntry>& items) {
        // The map starts with a zero for each header and counts the items found for it. With
        // headers 1 and 2, items 1 and 1 fail at the second item, because its count becomes 2; a
        // lone item 1 passes the item loop and fails in the last loop, where header 2 is still at
        // zero.
        std::map<TKey, int> count;
        for (const TEntry& h : headers)
            if (!count.emplace(HeaderKey(h.Current), 0).second)
                Refuse(HeaderName(h.Current), "enviada mais de uma vez");
        for (const TEntry& i : items) {
            // The lookup goes by company and number, so the order of the rows in the two packets
            // does not matter. The code below uses the iterator right after the test for a missing
            // header and so relies on Refuse not returning.
            auto it = count.find(ItemHeaderKey(i.Current));
            if (it == count.end())
                Refuse(ItemName(i.Current), "sem a sua operação no pacote de operações");
            if (++it->second > 1)
                Refuse(ItemName(i.Current), "a operação já tem um item neste pacote");
        }
        for (const TEntry& h : headers)
            if (count[HeaderKey(h.Current)] == 0)
                Refuse(HeaderName(h.Current), "sem item no pacote de itens");
    }

    /// An operation always has exactly one item: one is deleted only with its operation, or
    /// with a new item for it in the same packet.
    static void RequireDeletedItemsGoWithTheirOperation(const std::vector<TEntry>& headers,
                                                        const std::vector<TEntry>& items) {
        // Collects the operations for which a deleted item is acceptable. If a packet deletes item
        // 5 of operation 10 and inserts item 7 for operation 10, the insert covers the operation
        // and the delete passes; without the insert, or a delete of header 10, it is refused. An
        // update of an item covers nothing.
        std::set<TKey> covered;
        for (const TEntry& h : headers)
            if (h.Op == TChange::Op::Delete)
                covered.insert(HeaderKey(h.Original));
        for (const TEntry& i : items)
            if (i.Op == TChange::Op::Insert)
                covered.insert(ItemHeaderKey(i.Current));
        for (const TEntry& i : items)
            if (i.Op == TChange::Op::Delete && !covered.count(ItemHeaderKey(i.Original)))
                Refuse(ItemName(i.Original), "o item só pode ser excluído com a sua operação");
    }

    // Changes the record as well as checking it: an empty situation is taken as pending and
    // written back, so InsertHeaders stores the pending code whether or not the caller sent it.
    void CheckNewHeader(TRecord& h) {
        const std::string name = HeaderName(h);
        const std::string sit = Text(h.Values[hSit]);
        if (!sit.empty() && sit != kSituacaoPendente)
            Refuse(name, "uma operação nova deve ter a situação pendente");
        h.Values[hSit] = TValue(kSituacaoPendente);
        if (h.Values[hData].IsNull())
            Refuse(name, "data da operação deve ser informada");
    }

    void CheckItemFigures(const TRecord& i) {
        for (const char* c :
             {"QTMESDEPITCNOVO", "QTMESDEPITCANTE", "VRTAXDEPITCNOVO", "VRTAXDEPITCANTE"}) {
            // The test applies to values that are floating-point numbers. A null passes, as does
            // zero; a value below zero is refused with the column's name.
            const TValue& v = i.Values[static_cast<std::size_t>(Col(I, c))];
            if (v.IsFloat() && v.Float() < 0)
                Refuse(ItemName(i), std::string("o campo ") + c + " não pode ser negativo");
        }
        // Empty is accepted because InsertItems and UpdateItem store kSimulacao whatever was sent.
        // A different value is refused rather than silently replaced.
        const std::string simul = Text(i.Values[iSimul]);
        if (!simul.empty() && simul != kSimulacao)
            Refuse(ItemName(i), "indicador de simulação inválido");
    }

    // ---- references, cached for the call

    void CheckReferences(TRecord& h) {
        // Serves new headers and the merged record of an update, so an edit has its type, motive
        // and responsible person checked again even where they did not change. The steps depend on
        // one another: the type gives the identification, the identification decides which closing
        // kinds are accepted, and the motive is looked up under the type. It writes the
        // identification, and for a transfer the closing kind, back into the record.
        const std::string name = HeaderName(h);
        const std::string company = Text(h.Values[hEmpresa]);
        const std::string type = Text(h.Values[hTipo]);
        if (type.empty())
            Refuse(name, "tipo de operação deve ser informado");
        const std::string typeClass = Lookup(
            "SELECT IDTIPOOPERBEM FROM TIPOOPERBEM WHERE CDEMPRESA = ? AND CDTIPOOPERBEM = ?",
            {company, type}, name, "tipo de operação " + type + " não cadastrado");
        // The stored identification follows the type; the kind the caller passes is not used.
        const std::string ident = typeClass == "09" ? "09" : "06";
        // An identification that contradicts the type is refused instead of being overwritten. For
        // a type of class 09, an empty value is filled with 09 and a sent 06 is an error.
        const std::string sent = Text(h.Values[hIdent]);
        if (!sent.empty() && sent != ident)
            Refuse(name,
                   "a identificação " + sent + " não corresponde ao tipo de operação " + type);
        h.Values[hIdent] = TValue(ident);
        const std::string closing = Text(h.Values[hFecha]);
        // For identification 09 an empty closing kind becomes C and F is refused. For 06 there is
        // no default: the caller must send C or F, and an empty value is refused.
        if (ident == "09") {
            if (!closing.empty() && closing != "C")
                Refuse(name, "uma transferência contábil tem o tipo de fechamento contábil (C)");
            h.Values[hFecha] = TValue("C");
        } else if (closing != "C" && closing != "F") {
            Refuse(name, "tipo da operação (Contábil ou Fiscal) deve ser informado");
        }
        const std::string motive = Text(h.Values[hMotivo]);
        if (motive.empty())
            Refuse(name, "motivo de operação deve ser informado");
        // The result is ignored, as the call matters for its refusal when no row exists. The type
        // is part of the key, so a motive registered under another type does not count.
        Lookup("SELECT CDMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA = ? AND CDTIPOOPERBEM = ? "
               "AND CDMOTIVOOPER = ?",
               {company, type, motive}, name,
               "motivo de operação " + motive + " não cadastrado para o tipo " + type);
        const std::string resp = Text(h.Values[hResp]);
        if (resp.empty())
            Refuse(name, "responsável deve ser informado");
        Lookup("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?", {resp}, name,
               "responsável " + resp + " não cadastrado");
    }

    // Returns the first column of the row found, or refuses with the caller's message. Results
    // stay for the whole call, so a batch of 1000 headers with the same company and type queries
    // that type once. The record name and the message are left out of the cache key because they
    // do not affect the result.
    std::string Lookup(const char* sql, const std::vector<std::string>& key,
                       const std::string& record, const std::string& missing) {
        std::string cacheKey = sql;
        std::vector<TValue> params;
        for (const auto& k : key) {
            // The separator keeps different keys apart: without it the pairs 1, 23 and 12, 3 would
            // both end in 123 and share an entry. The SQL text comes first, so equal codes from
            // different tables do not collide either.
            cacheKey += '\x1f' + k;
            params.emplace_back(k);
        }
        auto it = lookups_.find(cacheKey);
        if (it == lookups_.end()) {
            const auto row = db_.QueryOne(sql, params);
            // An empty optional means that no row exists, which differs from a row whose first
            // column is empty text; the latter is returned to the caller as found.
            it = lookups_.emplace(cacheKey, row ? std::optional(Text((*row)[0])) : std::nullopt)
                     .first;
        }
        if (!it->second)
            Refuse(record, missing);
        return *it->second;
    }

    // ---- locks and set-based checks

    /// The stored operations the call changes or deletes, by company.
    static std::map<std::string, std::set<std::string>>
    StoredOperations(const std::vector<TEntry>& headers, const std::vector<TEntry>& items) {
        // Sets remove the repetition when a header and its item name the same operation, and both
        // containers are ordered, which gives the locking queries a stable company order.
        std::map<std::string, std::set<std::string>> ops;
        for (const TEntry& e : headers)
            if (e.Op != TChange::Op::Insert)
                ops[Text(e.Original.Values[hEmpresa])].insert(Text(e.Original.Values[hNumero]));
        // Inserted items are included because they may be meant for a stored operation whose
        // header has to be locked. An item of an operation that is new in this call lands here
        // too; its number normally matches no stored row, so it adds nothing to the queries.
        for (const TEntry& e : items) {
            const TKey key = ItemHeaderKey(e.Op == TChange::Op::Insert ? e.Current : e.Original);
            ops[key.first].insert(key.second);
        }
        return ops;
    }

    /// Locks the assets the call's items name and those of the stored operations it changes or
    /// deletes, in code order so two calls never deadlock, and refuses assets that do not exist.
    /// Every write locks an operation's asset before its header and its header before its item,
    /// so an edit or a delete racing a processing waits and then sees the processed operation.
    /// SQLite has the whole database locked already.
    void LockAssets(const std::vector<TEntry>& headers, const std::vector<TEntry>& items) {
        std::map<std::string, std::set<std::string>> byCompany;
        for (const TEntry& e : items)
            if (e.Op != TChange::Op::Delete) {
                const std::string asset = Text(e.Current.Values[iBem]);
                if (asset.empty())
                    Refuse(ItemName(e.Current), "bem deve ser informado");
                byCompany[Text(e.Current.Values[iEmpresa])].insert(asset);
            }
        // The asset an operation has now must be locked as well as the one it is getting. If an
        // update moves an item from asset A to asset B, B comes from the packet and A from this
        // query.
        std::map<std::string, std::set<std::string>> storedAssets;
        // The company is captured with an initializer because C++17 does not let a lambda capture
        // a structured binding directly.
        for (const auto& [company, numbers] : StoredOperations(headers, items))
            db_.QueryEach(std::string("SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE CDEMPRESA = ? "
                                      "AND CDBEMATIVO IS NOT NULL AND NRSEQCAPAOPEBEM ") +
                              std::string(db_.Dialect().InList()),
                          {TValue(company), TDialect::ListParam(numbers)},
                          [&, &company = company](const TRow& r) {
                              storedAssets[company].insert(Text(r[0]));
                          });
        for (const auto& [company, assets] : storedAssets)
            byCompany[company].insert(assets.begin(), assets.end());
        // The lock order is company by company in map order, then by asset code through ORDER BY.
        // Both parts must hold for every call that locks assets: if one call took A then B and
        // another B then A, each could wait for the other.
        for (const auto& [company, assets] : byCompany) {
            std::set<std::string> found;
            db_.QueryEach(std::string("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = ? AND "
                                      "CDBEMATIVO ") +
                              std::string(db_.Dialect().InList()) + " ORDER BY CDBEMATIVO" +
                              std::string(db_.Dialect().ForNoKeyUpdate()),
                          {TValue(company), TDialect::ListParam(assets)},
                          [&](const TRow& r) { found.insert(Text(r[0])); });
            // The query returns just the assets that exist, so a requested code absent from the
            // result is unknown. This covers the codes from the packet and those read from the
            // stored headers.
            for (const std::string& a : assets)
                if (!found.count(a))
                    Refuse("Bem " + a + " da empresa " + company, "bem não cadastrado");
            // From here on touched_ lists locked assets only, which is what lets
            // LoadPendingTransfers rely on their transfers not changing under it.
            touched_[company].insert(assets.begin(), assets.end());
        }
    }

    /// Locks the stored headers the call changes, deletes or adds an item to, in number order,
    /// after their assets and before any item.
    void LockHeaders(const std::vector<TEntry>& headers, const std::vector<TEntry>& items) {
        // A dialect without a locking clause gains nothing from this query, as its result is
        // discarded.
        if (db_.Dialect().ForUpdate().empty())
            return;
        // The rows are read for their locks alone, so the callback is empty. The situation read
        // later by StoredState, which has no locking clause of its own, is dependable because the
        // header is already held.
        for (const auto& [company, numbers] : StoredOperations(headers, items))
            db_.QueryEach(std::string("SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE "
                                      "CDEMPRESA = ? AND NRSEQCAPAOPEBEM ") +
                              std::string(db_.Dialect().InList()) + " ORDER BY NRSEQCAPAOPEBEM" +
                              std::string(db_.Dialect().ForUpdate()),
                          {TValue(company), TDialect::ListParam(numbers)}, [](const TRow&) {});
    }

    /// The pending transfers of the touched assets as stored before this call's writes (the
    /// assets are locked, so no other call adds one meanwhile).
    void LoadPendingTransfers() {
        // Covers the assets of deleted and updated operations as well as the new ones, since
        // touched_ holds both the old and the new asset. Items without a new group are left out in
        // the query, as they cannot clash over a group.
        for (const auto& [company, assets] : touched_)
            db_.QueryEach(
                std::string("SELECT I.NRSEQCAPAOPEBEM, I.NRSEQITCAPAOPE, I.CDBEMATIVO, "
                            "I.CDGRUPOITCNOVO FROM ITCAPAOPERABEM I "
                            "JOIN CAPAOPERABEM C ON C.CDEMPRESA = I.CDEMPRESA AND "
                            "C.NRSEQCAPAOPEBEM = I.NRSEQCAPAOPEBEM WHERE I.CDEMPRESA = ? AND "
                            "C.IDSITCAPAOPER = '1' AND C.IDIDENTCAPAOPER = '09' AND "
                            "I.CDGRUPOITCNOVO IS NOT NULL AND I.CDBEMATIVO ") +
                    std::string(db_.Dialect().InList()),
                {TValue(company), TDialect::ListParam(assets)},
                [&, &company = company](const TRow& r) {
                    existing_.push_back(
                        {{company, Text(r[0])}, Text(r[1]), Text(r[2]), Text(r[3]), "09"});
                });
    }

    /// No asset may have two pending transfers to one group once this call's writes are done:
    /// the stored ones it leaves in place plus the items it inserts or updates. Counted here
    /// rather than by a query after the writes, whose plan would have to cope with the rows just
    /// inserted.
    void CheckPendingTransfers() {
        // Gives the identification an operation has after this call, preferring opIdent_ over the
        // stored value. A header changed from 09 to 06 therefore stops counting, and so does a
        // deleted one, whose entry is empty.
        auto identOf = [&](const TKey& op, const std::string& stored) {
            const auto it = opIdent_.find(op);
            return it != opIdent_.end() ? it->second : stored;
        };
        // Counts by company, asset and group. If operation 10 is a stored transfer of asset A to
        // group G and the call inserts operation 11 with the same asset and group, the count
        // reaches 2 and the call is refused. If the same call also deletes header 10, operation 10
        // is skipped and the count stays at 1.
        std::map<std::tuple<std::string, std::string, std::string>, int> count;
        auto add = [&](const TPlaced& p) {
            if (++count[{p.Op.first, p.Asset, p.Group}] > 1)
                throw plat::EOperatorError(
                    "Existe uma transferência desse bem para o grupo informado. (Bem " + p.Asset +
                    ", grupo " + p.Group + ", empresa " + p.Op.first + ".)");
        };
        // An updated item is in existing_ with its old values and in placed_ with its new ones.
        // Skipping the old entry keeps it from clashing with itself when its group did not change.
        for (const TPlaced& e : existing_)
            if (!replacedItems_.count({e.Op, e.Item}) && identOf(e.Op, "09") == "09")
                add(e);
        for (const TPlaced& p : placed_)
            if (!p.Group.empty() && identOf(p.Op, p.StoredIdent) == "09")
                add(p);
    }

    // ---- stored rows

    std::optional<TRecord> Stored(const std::vector<TRecordField>& cols, bool header,
                                  const TRecord& key) {
        // Reads one row under a lock and returns it in the full layout, so the same column indexes
        // work for stored and sent records. Columns that are not stored keep a default value and
        // are marked as not present. The key is taken from the caller's record, by header or item
        // positions according to the flag.
        const std::vector<int> stored = StoredColumns(cols, header);
        std::string sql = "SELECT ";
        for (std::size_t k = 0; k < stored.size(); ++k)
            sql += (k ? ", " : "") + std::string(cols[static_cast<std::size_t>(stored[k])].Name);
        std::vector<TValue> params;
        if (header) {
            sql += " FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?";
            params = {key.Values[hEmpresa], key.Values[hNumero]};
        } else {
            sql += " FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? AND "
                   "NRSEQITCAPAOPE = ?";
            params = {key.Values[iEmpresa], key.Values[iNumero], key.Values[iItem]};
        }
        sql += db_.Dialect().ForUpdate();
        const auto row = db_.QueryOne(sql, params);
        if (!row)
            return std::nullopt;
        TRecord r{std::vector<TValue>(cols.size()), std::vector<bool>(cols.size(), false)};
        for (std::size_t k = 0; k < stored.size(); ++k) {
            const auto c = static_cast<std::size_t>(stored[k]);
            // Database values are brought to the layout's field type and normalized before
            // RequireUnchanged and MergeChanges use them, so that a difference in representation
            // is not mistaken for a change by another operator.
            r.Values[c] =
                Normalize(cols[c], AsFieldType((*row)[k], cols[c].Type), "registro gravado");
            r.Present[c] = true;
        }
        return r;
    }

    /// The situation and identification of a stored operation; empty when it does not exist.
    std::pair<std::string, std::string> StoredState(const TKey& key) {
        // A missing operation gives two empty strings. InsertItems tests for that first, to say
        // that the operation is not registered instead of that it is not pending.
        const auto row = db_.QueryOne("SELECT IDSITCAPAOPER, IDIDENTCAPAOPER FROM CAPAOPERABEM "
                                      "WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
                                      {TValue(key.first), TValue(key.second)});
        return row ? std::pair(Text((*row)[0]), Text((*row)[1]))
                   : std::pair<std::string, std::string>();
    }
    std::string Situation(const TKey& key) { return StoredState(key).first; }

    static void RequirePending(const std::string& situation, const std::string& name) {
        if (situation != kSituacaoPendente)
            Refuse(name, "somente operações pendentes podem ser alteradas ou excluídas");
    }

    // ---- deletes

    void DeleteItem(const TRecord& original) {
        const std::string name = ItemName(original);
        const auto stored = Stored(I, false, original);
        if (!stored)
            return; // already gone: a repeat after a lost reply
        // The situation is kept on the header, not on the item, so it is read through the item's
        // operation. The stored value decides, whatever the packet says.
        RequirePending(Situation(ItemHeaderKey(original)), name);
        RequireUnchanged(I, original, *stored, name);
        Write(name,
              "DELETE FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? AND "
              "NRSEQITCAPAOPE = ?",
              {original.Values[iEmpresa], original.Values[iNumero], original.Values[iItem]});
    }

    // Follows the same steps as DeleteItem, but finds the situation in the stored header itself. A
    // header already gone is accepted silently, so that a repeated delete succeeds.
    void DeleteHeader(const TRecord& original) {
        const std::string name = HeaderName(original);
        const auto stored = Stored(H, true, original);
        if (!stored)
            return;
        RequirePending(Text(stored->Values[hSit]), name);
        RequireUnchanged(H, original, *stored, name);
        // The item, its especificação lines and its entries go with it (ON DELETE CASCADE).
        Write(name, "DELETE FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
              {original.Values[hEmpresa], original.Values[hNumero]});
        opIdent_[HeaderKey(original)] = ""; // its items count no more
    }

    // ---- inserts

    void InsertHeaders(std::vector<TEntry>& headers, const std::vector<TEntry>& items) {
        // The map points into the items vector, which is not modified while this method runs. If
        // two items name the same operation the later one is kept here, and InsertItems refuses
        // the pair afterwards.
        std::map<TKey, const TRecord*> itemOf;
        for (const TEntry& e : items)
            if (e.Op == TChange::Op::Insert)
                itemOf[ItemHeaderKey(e.Current)] = &e.Current;
        // Rows and numbers are gathered first so that the checks below need queries per company
        // instead of per row, and the insert goes out in a single call.
        std::vector<TRow> rows;
        std::map<std::string, std::set<std::string>> numbers;
        for (TEntry& e : headers) {
            if (e.Op != TChange::Op::Insert)
                continue;
            TRecord& h = e.Current;
            const auto item = itemOf.find(HeaderKey(h));
            if (item == itemOf.end())
                Refuse(HeaderName(h), "uma operação nova deve ser enviada com o seu item");
            // A new header arrives without its asset: it takes its item's.
            h.Values[hBem] = item->second->Values[iBem];
            // Must come before the row is built, because it fills the identification and the
            // closing kind, and before opIdent_ records that identification for the
            // pending-transfer check.
            CheckReferences(h);
            h.Values[hOpeInc] = h.Values[hOpeAtu] = TValue(env_.Operator);
            h.Values[hDtInc] = h.Values[hDtAtu] = TValue(now_);
            // Repeats the duplicate test for change packets, which do not go through
            // PairWholePackets. Without it the clash would appear later as a key error that names
            // no operation.
            if (!numbers[Text(h.Values[hEmpresa])].insert(Text(h.Values[hNumero])).second)
                Refuse(HeaderName(h), "enviada mais de uma vez");
            rows.push_back(RowOf(H, true, h));
            newHeaders_.insert(HeaderKey(h));
            opIdent_[HeaderKey(h)] = Text(h.Values[hIdent]);
        }
        // Asking before inserting lets the message name the number concerned. The set was built
        // from this packet alone, so a hit here means a row stored earlier.
        RefuseExisting("CAPAOPERABEM", "NRSEQCAPAOPEBEM", numbers, "Operação",
                       "número de operação já utilizado");
        RefuseNotIssued(numbers, TNumberIssuer::TKind::Operation, "Operação",
                        "número de operação não emitido pelo servidor");
        InsertAll("CAPAOPERABEM", H, true, rows, "Operações");
    }

    void InsertItems(const std::vector<TEntry>& headers, std::vector<TEntry>& items) {
        (void)headers;
        // Checks and completes the items one by one, then inserts them together. Nothing is
        // written to the item table until the end, so clashes inside the packet must be caught
        // with the sets below and clashes with stored rows with queries.
        std::vector<TRow> rows;
        std::map<std::string, std::set<std::string>> numbers, operations;
        for (TEntry& e : items) {
            if (e.Op != TChange::Op::Insert)
                continue;
            TRecord& i = e.Current;
            const std::string name = ItemName(i);
            const TKey key = ItemHeaderKey(i);
            if (!newHeaders_.count(key)) {
                // An item for a stored operation: it must exist, be pending and have no item.
                const std::string situation = Situation(key);
                if (situation.empty())
                    Refuse(name, "operação não cadastrada");
                RequirePending(situation, name);
                // An item deleted earlier in this call is already gone, so replacing an
                // operation's item in one packet passes this test.
                if (db_.QueryOne("SELECT NRSEQITCAPAOPE FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? "
                                 "AND NRSEQCAPAOPEBEM = ?",
                                 {TValue(key.first), TValue(key.second)}))
                    Refuse(name, "a operação já tem um item");
                // The header keeps a copy of its item's asset. New headers received it in
                // InsertHeaders, so just the stored ones need this update.
                Write(name,
                      "UPDATE CAPAOPERABEM SET CDBEMATIVO = ? WHERE CDEMPRESA = ? AND "
                      "NRSEQCAPAOPEBEM = ?",
                      {i.Values[iBem], TValue(key.first), TValue(key.second)});
            }
            i.Values[iSimul] = TValue(kSimulacao);
            i.Values[iOpeInc] = i.Values[iOpeAtu] = TValue(env_.Operator);
            i.Values[iDtInc] = i.Values[iDtAtu] = TValue(now_);
            // Item numbers are unique within a company, not within an operation: item 7 sent for
            // operations 10 and 11 of the same company is refused.
            if (!numbers[key.first].insert(Text(i.Values[iItem])).second)
                Refuse(name, "número de item enviado mais de uma vez");
            // The query above cannot see an item that is still waiting in rows, so two items for
            // one stored operation in the same packet are caught here.
            if (!operations[key.first].insert(key.second).second)
                Refuse(name, "a operação já tem um item neste pacote");
            rows.push_back(RowOf(I, false, i));
            placed_.push_back({key, Text(i.Values[iItem]), Text(i.Values[iBem]),
                               Text(i.Values[iGrupoNovo]), std::string()});
        }
        RefuseExisting("ITCAPAOPERABEM", "NRSEQITCAPAOPE", numbers, "Item",
                       "número de item já utilizado");
        RefuseNotIssued(numbers, TNumberIssuer::TKind::Item, "Item",
                        "número de item não emitido pelo servidor");
        InsertAll("ITCAPAOPERABEM", I, false, rows, "Itens");
    }

    /// Refuses numbers the server did not issue (or not of ten digits), naming the first: a
    /// number taken ahead of the counter would be handed out again by the next draw.
    void RefuseNotIssued(const std::map<std::string, std::set<std::string>>& numbers,
                         TNumberIssuer::TKind kind, const char* what, const char* why) {
        // The sets are checked whole, one company at a time, and the first number returned stops
        // the call. An empty result means that the company's numbers passed.
        for (const auto& [company, set] : numbers)
            if (const auto n = TNumberIssuer::FirstNotIssued(db_, company, kind, set))
                Refuse(std::string(what) + " " + *n + " da empresa " + company, why);
    }

    /// Refuses numbers that are already stored, naming the first.
    void RefuseExisting(const char* table, const char* column,
                        const std::map<std::string, std::set<std::string>>& numbers,
                        const char* what, const char* why) {
        for (const auto& [company, set] : numbers) {
            if (set.empty())
                continue;
            // The table and column names are literals given by the callers and go into the text;
            // the company and the numbers are bound as parameters.
            const auto row = db_.QueryOne(std::string("SELECT ") + column + " FROM " + table +
                                              " WHERE CDEMPRESA = ? AND " + column + " " +
                                              std::string(db_.Dialect().InList()),
                                          {TValue(company), TDialect::ListParam(set)});
            if (row)
                Refuse(std::string(what) + " " + Text((*row)[0]) + " da empresa " + company, why);
        }
    }

    // Takes the values in the order given by StoredColumns, the same order InsertAll uses for the
    // column names. The two must keep using the same list and flag, or values would land in the
    // wrong columns.
    static TRow RowOf(const std::vector<TRecordField>& cols, bool header, const TRecord& r) {
        TRow row;
        for (int c : StoredColumns(cols, header))
            row.push_back(r.Values[static_cast<std::size_t>(c)]);
        return row;
    }

    void InsertAll(const char* table, const std::vector<TRecordField>& cols, bool header,
                   const std::vector<TRow>& rows, const char* what) {
        if (rows.empty())
            return;
        std::vector<std::string> names;
        for (int c : StoredColumns(cols, header))
            names.emplace_back(cols[static_cast<std::size_t>(c)].Name);
        try {
            db_.InsertRows(table, names, rows);
        } catch (const EDbError& e) {
            // The rows go in together and the error is not tied to one of them, so the message
            // names the set rather than a single record.
            TranslateDbError(e, rows.size() == 1 ? std::string(what) + " enviados"
                                                 : std::string(what) + " do lote");
        }
    }

    // ---- updates

    void UpdateHeader(TEntry& e) {
        // Works with three versions of the row: what the caller had read, what the caller wants,
        // and what is stored now. The first must still match the stored one, and the row written
        // is merged from all three.
        const std::string name = HeaderName(e.Original);
        // The WHERE clause uses the key of the merged record, so a changed key would aim the
        // update at another operation.
        if (HeaderKey(e.Original) != HeaderKey(e.Current))
            Refuse(name, "empresa e número da operação não podem ser alterados");
        const auto stored = Stored(H, true, e.Original);
        // Unlike a delete, an update of a missing row is an error, because the edit was not stored
        // and the operator has to know.
        if (!stored)
            Refuse(name, "operação excluída por outro operador");
        RequirePending(Text(stored->Values[hSit]), name);
        RequireUnchanged(H, e.Original, *stored, name);
        TRecord merged = MergeChanges(H, *stored, e.Original, e.Current);
        // The stored situation was pending, so a different value here comes from the packet. This
        // write may edit a pending operation but may not move it to another situation.
        if (Text(merged.Values[hSit]) != kSituacaoPendente)
            Refuse(name, "a situação é alterada somente pelo processamento");
        CheckReferences(merged);
        // Recorded for CheckPendingTransfers: if the new type turns a transfer into another kind
        // of operation, its stored item no longer counts.
        opIdent_[HeaderKey(merged)] = Text(merged.Values[hIdent]);
        merged.Values[hOpeAtu] = TValue(env_.Operator);
        merged.Values[hDtAtu] = TValue(now_);
        UpdateRow("CAPAOPERABEM", H, true, merged, name,
                  " WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
                  {merged.Values[hEmpresa], merged.Values[hNumero]});
    }

    void UpdateItem(TEntry& e) {
        const std::string name = ItemName(e.Original);
        // Besides the operation, the item's own number must stay the same, since the three
        // together select the row to be written.
        if (ItemHeaderKey(e.Original) != ItemHeaderKey(e.Current) ||
            e.Original.Values[iItem] != e.Current.Values[iItem])
            Refuse(name, "empresa, operação e número do item não podem ser alterados");
        const auto stored = Stored(I, false, e.Original);
        if (!stored)
            Refuse(name, "item excluído por outro operador");
        // Header updates have already run, so this reads the identification as changed by this
        // call, if it was.
        const auto [situation, ident] = StoredState(ItemHeaderKey(e.Original));
        RequirePending(situation, name);
        RequireUnchanged(I, e.Original, *stored, name);
        TRecord merged = MergeChanges(I, *stored, e.Original, e.Current);
        merged.Values[iSimul] = TValue(kSimulacao);
        // The pair of entries swaps the old version for the new one in the count. If the item
        // moves asset A from group G1 to G2, the stored entry for G1 is skipped and G2 is counted.
        replacedItems_.insert({ItemHeaderKey(merged), Text(merged.Values[iItem])});
        placed_.push_back({ItemHeaderKey(merged), Text(merged.Values[iItem]),
                           Text(merged.Values[iBem]), Text(merged.Values[iGrupoNovo]), ident});
        merged.Values[iOpeAtu] = TValue(env_.Operator);
        merged.Values[iDtAtu] = TValue(now_);
        UpdateRow("ITCAPAOPERABEM", I, false, merged, name,
                  " WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? AND NRSEQITCAPAOPE = ?",
                  {merged.Values[iEmpresa], merged.Values[iNumero], merged.Values[iItem]});
        // Keeps the header's copy of the asset equal to the item's. It runs even when the asset
        // did not change, in which case it rewrites the same value.
        Write(name,
              "UPDATE CAPAOPERABEM SET CDBEMATIVO = ? WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
              {merged.Values[iBem], merged.Values[iEmpresa], merged.Values[iNumero]});
    }

    void UpdateRow(const char* table, const std::vector<TRecordField>& cols, bool header,
                   const TRecord& r, const std::string& name, const char* where,
                   std::vector<TValue> keyParams) {
        std::string sql = std::string("UPDATE ") + table + " SET ";
        std::vector<TValue> params;
        // A flag is used for the comma instead of the column index, because the first stored
        // column could be one that is skipped.
        bool first = true;
        for (int c : StoredColumns(cols, header)) {
            const TRecordField& col = cols[static_cast<std::size_t>(c)];
            // The inclusion stamps record who created the row and when, so an update leaves them
            // out and changes just the update stamps set by the caller.
            if (IsInclusionStamp(col))
                continue;
            sql += (first ? "" : ", ") + std::string(col.Name) + " = ?";
            first = false;
            params.push_back(r.Values[static_cast<std::size_t>(c)]);
        }
        sql += where;
        // The key values go after the column values because the placeholders of the WHERE clause
        // come last in the statement.
        params.insert(params.end(), keyParams.begin(), keyParams.end());
        Write(name, sql, params);
    }

    // ---- statements

    void Write(const std::string& record, const std::string& sql,
               const std::vector<TValue>& params) {
        // Single-row statements pass through here so that a database error is reported with the
        // name of the record being written.
        try {
            db_.Exec(sql, params);
        } catch (const EDbError& e) {
            TranslateDbError(e, record);
        }
    }

    TCallEnv& env_;
    const plat::TCallRequest& request_;
    TDatabase& db_;
    plat::TDateTime now_;
    std::map<std::string, std::optional<std::string>> lookups_;
    // Assets locked by this call, by company; filled by LockAssets and read by
    // LoadPendingTransfers.
    std::map<std::string, std::set<std::string>> touched_;
    // Operations inserted by this call; their items skip the checks and the asset update meant for
    // stored operations.
    std::set<TKey> newHeaders_;
    /// An item's place for the pending-transfer count: its operation, number, asset, new group,
    /// and the stored identification of its operation.
    struct TPlaced {
        TKey Op;
        std::string Item, Asset, Group, StoredIdent;
    };
    // existing_ holds the transfers as they were before the writes, placed_ the items as this call
    // inserts or updates them. CheckPendingTransfers combines the two.
    std::vector<TPlaced> existing_, placed_;
    // Items rewritten by UpdateItem, identified by operation and item number, whose entries in
    // existing_ are out of date.
    std::set<std::pair<TKey, std::string>> replacedItems_;
    /// Identification of the operations this call inserts or updates; empty for deleted ones.
    std::map<TKey, std::string> opIdent_;
};

} // namespace

// Decides whether the call brings changes or whole data, decodes both arguments the same way and
// hands them to TWriter. Two empty arguments are a valid call that does nothing and opens no
// transaction. Success returns an empty reply; refusals leave as exceptions.
plat::TCallReply SetTransContabil(TCallEnv& env, const TArgs& args) {
    // The contract lets only packets or the empty value through.
    const plat::TRemoteValue& headerArg = args.Raw(0);
    const plat::TRemoteValue& itemArg = args.Raw(1);
    // The kind passed by reference is not used: the stored identification decides. It comes
    // back unchanged.
    if (headerArg.IsEmpty() && itemArg.IsEmpty())
        return {};
    // An empty argument gives false here, which is not the same as a whole packet. The mixture
    // test below therefore compares the two flags only when both arguments are packets.
    const bool headerChanges = headerArg.IsPacket() && plat::IsChangePacket(headerArg.Packet());
    const bool itemChanges = itemArg.IsPacket() && plat::IsChangePacket(itemArg.Packet());
    if (headerArg.IsPacket() && itemArg.IsPacket() && headerChanges != itemChanges)
        throw plat::EOperatorError("SetTransContabil: um pacote de alterações não pode ser "
                                   "enviado junto com um pacote completo.");
    // At least one argument is a packet at this point, and it settles the mode. With empty headers
    // and a change packet of items, the item flag is used.
    const bool changes = headerArg.IsPacket() ? headerChanges : itemChanges;
    auto headers = Entries(args, 0, HeaderLayout(), true, changes);
    // The raw argument is given up as soon as it is decoded, so a large batch is not held in both
    // forms. headerArg must not be read after this, which is why the flags are computed first.
    args.Forget(0);
    auto items = Entries(args, 1, ItemLayout(), false, changes);
    args.Forget(1);
    TWriter(env, args.Request()).Run(std::move(headers), std::move(items), !changes);
    return {};
}

} // namespace zep::server::detail
