#include "appserver/detail/OperationLock.h"

#include "appserver/detail/WriteRecords.h"
#include "platform/data/Format.h"

namespace zep::server::detail {

using plat::TValue;
using write::Text;

namespace {

/// "SELECT first, asked... FROM table WHERE where" with the lock.
std::string Select(const std::string& first, const std::vector<std::string>& asked,
                   const std::string& from, std::string_view lock) {
    std::string sql = "SELECT " + first;
    for (const std::string& c : asked)
        sql += ", " + c;
    return sql + " FROM " + from + std::string(lock);
}

/// The asked columns of a row read after `skip` columns every write reads.
TLockedColumns Columns(const TRow& row, std::size_t skip, const std::vector<std::string>& asked) {
    TLockedColumns out;
    for (std::size_t i = 0; i < asked.size(); ++i)
        out[asked[i]] = row[skip + i];
    return out;
}

const std::vector<std::string> kHeaderColumns = {"CDTIPOOPERBEM", "IDIDENTCAPAOPER",
                                                 "IDSITCAPAOPER", "IDTIPOFECHAOPER"};

} // namespace

std::string OperationName(const std::string& company, const std::string& number) {
    return "Operação " + plat::Shown(number) + " da empresa " + plat::Shown(company);
}

std::optional<TLockedOperation> LockOperation(TDatabase& db, const std::string& company,
                                              const std::string& number,
                                              const TLockRequest& request) {
    const std::vector<TValue> key{TValue(company), TValue(number)};
    // The asset comes first, so its row is read before the header is locked; the header then
    // confirms it.
    const auto unlocked = db.QueryOne(
        "SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?", key);
    if (!unlocked)
        return std::nullopt;
    TLockedOperation op;
    op.Company = company;
    op.Number = number;
    op.Asset = Text((*unlocked)[0]);
    if (!op.Asset.empty()) {
        const auto asset =
            db.QueryOne(Select("CDBEMATIVO", request.AssetColumns,
                               "BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
                               request.Asset == TAssetUse::Written ? db.Dialect().ForUpdate()
                                                                   : db.Dialect().ForNoKeyUpdate()),
                        {TValue(company), TValue(op.Asset)});
        if (asset)
            op.AssetRow = Columns(*asset, 1, request.AssetColumns);
    }

    std::vector<std::string> headerColumns = kHeaderColumns;
    headerColumns.insert(headerColumns.end(), request.HeaderColumns.begin(),
                         request.HeaderColumns.end());
    const auto header =
        db.QueryOne(Select("CDBEMATIVO", headerColumns,
                           "CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?",
                           db.Dialect().ForUpdate()),
                    key);
    if (!header)
        return std::nullopt;
    // Another write moved the operation to another asset between the two reads: the asset this
    // call locked is not the one that counts, and locking the other now would break the order.
    if (Text((*header)[0]) != op.Asset)
        throw plat::EOperatorError(OperationName(company, number) +
                                   ": operação alterada por outro operador. Atualize "
                                   "a consulta e repita a operação.");
    op.Type = Text((*header)[1]);
    op.Ident = Text((*header)[2]);
    op.Situation = Text((*header)[3]);
    op.Closing = Text((*header)[4]);
    op.Header = Columns(*header, 1 + kHeaderColumns.size(), request.HeaderColumns);

    const auto item = db.QueryOne(
        Select("NRSEQITCAPAOPE", request.ItemColumns,
               "ITCAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ? ORDER BY NRSEQITCAPAOPE",
               db.Dialect().ForUpdate()),
        key);
    if (item) {
        op.Item = Text((*item)[0]);
        op.ItemRow = Columns(*item, 1, request.ItemColumns);
    }
    return op;
}

} // namespace zep::server::detail
