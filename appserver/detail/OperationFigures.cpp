/*
 * Locks an operation with its asset and item and keeps a snapshot of what processing needs. The
 * constructor hands LockOperation the columns to read, then refuses a missing operation, asset or
 * item, so a constructed object has all three. The accessors answer from that snapshot and don't
 * see later writes; LaterProcessed alone queries again, on the database it is given.
 */
#include "appserver/detail/OperationFigures.h"

#include "appserver/detail/OperationLock.h"
#include "platform/data/Format.h"
#include "records/OperationRecords.h"

namespace zep::server::detail {

using plat::TValue;

namespace {

/// Item columns the processing steps read.
constexpr const char* kItemColumns[] = {"CDBEMATIVO",      "CDGRUPOITCNOVO",  "CDTIPDEPITCNOVO",
                                        "QTMESDEPITCNOVO", "VRTAXDEPITCNOVO", "VRFALTADEPNOVO"};

/// A stored value with dates (the columns named DT...) as date-times on both products.
TValue Stored(const std::string& column, const TValue& v) {
    return column.starts_with("DT") ? TDatabase::DateOf(v) : v;
}

} // namespace

// The constructor below appends this list to the columns it reads, so a column added here is also
// in the snapshot from then on.
const std::vector<std::string>& ProcessedAssetColumns() {
    static const std::vector<std::string> columns = {
        "CDGRUPOBEM",      "CDTIPODEPREC",     "VRTAXANODEPBEM",  "QTMESDEPBEM",
        "QTMESFALTADBEM",  "DTFINDEPBEM",      "VRINIDEPBEM",     "VRFALTADEPBEM",
        "QTMESDEPBEMFISC", "QTMESFALTDBEMFIS", "VRTXANODEPBEMFI", "VRFALTDEPBEMFIS"};
    return columns;
}

TOperationFigures::TOperationFigures(TDatabase& db, std::string company, std::string number)
    : company_(std::move(company)), number_(std::move(number)) {
    TLockRequest request;
    request.Asset = TAssetUse::Written;
    request.AssetColumns = {"DTBAIXATOTABEMA", "DTULTDEPBEM",      "DTINIDEPRECBEM",
                            "QTMESJADEPBEM",   "QTMESJADEPBEMFIS", "VRJADEPBEMATIVO"};
    const auto& processed = ProcessedAssetColumns();
    request.AssetColumns.insert(request.AssetColumns.end(), processed.begin(), processed.end());
    request.HeaderColumns = {"DTCAPAOPEBEM", "NRORDPROCBEM"};
    request.ItemColumns.assign(std::begin(kItemColumns), std::end(kItemColumns));
    const auto op = LockOperation(db, company_, number_, request);
    // The initializer list has already set company_ and number_, so Refuse can name the operation
    // this early.
    if (!op)
        Refuse("operação não cadastrada");
    if (op->Asset.empty())
        Refuse("a operação não tem bem");
    asset_ = op->Asset;
    if (!op->AssetRow)
        Refuse("bem " + plat::Shown(asset_) + " não cadastrado");
    for (const auto& [column, value] : *op->AssetRow)
        figures_[column] = Stored(column, value);
    situation_ = op->Situation;
    ident_ = op->Ident;
    closing_ = op->Closing;
    date_ = TDatabase::DateOf(op->Header.at("DTCAPAOPEBEM")).DateTime();
    // A NULL order leaves order_ empty, which LaterProcessed takes as an operation not processed.
    if (const TValue& order = op->Header.at("NRORDPROCBEM"); order.IsFloat())
        order_ = static_cast<long long>(order.Float());
    if (op->Item.empty())
        Refuse("a operação não tem item");
    item_ = op->Item;
    itemValues_ = op->ItemRow;
    // The figures belong to the header's asset, so an item naming another asset, or none, would
    // mix the values of two assets.
    if (!itemValues_["CDBEMATIVO"].IsText() || itemValues_["CDBEMATIVO"].Text() != asset_)
        Refuse("o item não é do bem da operação");
}

// A column outside kItemColumns answers NULL just like a stored NULL, so add it to that list
// before reading it here.
TValue TOperationFigures::ItemValue(const std::string& column) const {
    const auto it = itemValues_.find(column);
    return it == itemValues_.end() ? TValue() : it->second;
}

std::string TOperationFigures::Name() const {
    return OperationName(company_, number_);
}

void TOperationFigures::Refuse(const std::string& why) const {
    throw plat::EOperatorError(Name() + ": " + why);
}

std::string TOperationFigures::LaterProcessed(TDatabase& db) const {
    if (!order_)
        return {};
    // The strict comparison leaves this operation out. With this one at order 3 and others at 4
    // and 5, the descending sort returns the one at 5, which was processed last.
    const auto later = db.QueryOne(
        "SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND CDBEMATIVO = ? AND "
        "IDSITCAPAOPER IN (?, ?) AND NRORDPROCBEM > ? ORDER BY NRORDPROCBEM DESC",
        {TValue(company_), TValue(asset_), TValue(kSituacaoProcessado), TValue(kSituacaoLoteGerado),
         TValue(static_cast<double>(*order_))});
    return later ? (*later)[0].Text() : std::string();
}

} // namespace zep::server::detail
