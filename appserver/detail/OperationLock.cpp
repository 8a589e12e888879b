#include "appserver/detail/OperationLock.h"

#include "appserver/detail/WriteRecords.h"

namespace zep::server::detail {

using write::Text;

std::optional<TLockedOperation> LockOperation(TDatabase& db, const std::string& company,
                                              const std::string& number) {
    const std::vector<plat::TValue> key{plat::TValue(company), plat::TValue(number)};
    // The asset comes first, so its row is read before the header is locked; the header then
    // confirms it.
    const auto unlocked = db.QueryOne(
        "SELECT CDBEMATIVO FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND NRSEQCAPAOPEBEM = ?", key);
    if (!unlocked)
        return std::nullopt;
    const std::string asset = Text((*unlocked)[0]);
    if (!asset.empty())
        db.QueryOne(std::string("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = ? AND "
                                "CDBEMATIVO = ?") +
                        std::string(db.Dialect().ForNoKeyUpdate()),
                    {plat::TValue(company), plat::TValue(asset)});
    const auto header =
        db.QueryOne(std::string("SELECT CDBEMATIVO, CDTIPOOPERBEM, IDIDENTCAPAOPER, IDSITCAPAOPER, "
                                "IDTIPOFECHAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = ? AND "
                                "NRSEQCAPAOPEBEM = ?") +
                        std::string(db.Dialect().ForUpdate()),
                    key);
    if (!header)
        return std::nullopt;
    TLockedOperation op{company,
                        number,
                        Text((*header)[0]),
                        Text((*header)[1]),
                        Text((*header)[2]),
                        Text((*header)[3]),
                        Text((*header)[4]),
                        {}};
    // Another write moved the operation to another asset between the two reads: the asset this
    // call locked is not the one that counts, and locking the other now would break the order.
    if (op.Asset != asset)
        throw plat::EOperatorError("Operação " + number + " da empresa " + company +
                                   ": alterada por outro operador durante a gravação. Repita a "
                                   "operação.");
    const auto item =
        db.QueryOne(std::string("SELECT NRSEQITCAPAOPE FROM ITCAPAOPERABEM WHERE CDEMPRESA = ? AND "
                                "NRSEQCAPAOPEBEM = ? ORDER BY NRSEQITCAPAOPE") +
                        std::string(db.Dialect().ForUpdate()),
                    key);
    if (item)
        op.Item = Text((*item)[0]);
    return op;
}

} // namespace zep::server::detail
