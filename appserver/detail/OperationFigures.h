#pragma once
/// An operation locked for a processing step, with its asset's figures.

#include "appserver/Database.h"

#include <map>
#include <optional>
#include <string>

namespace zep::server::detail {

/// An operation locked for a processing step through LockOperation (asset row, header, item, in
/// the one order every write follows), with the asset row held for writing and read with the
/// figures processing needs. An unknown operation, or one without its item or asset, is refused.
class TOperationFigures {
public:
    /// The asset columns processing reads and writes.
    using TFigures = std::map<std::string, plat::TValue>;

    TOperationFigures(TDatabase& db, std::string company, std::string number);

    const std::string& Company() const { return company_; }
    const std::string& Number() const { return number_; }
    const std::string& Asset() const { return asset_; }
    const std::string& ItemNumber() const { return item_; }
    const std::string& Situation() const { return situation_; }
    const std::string& Ident() const { return ident_; }
    const std::string& Closing() const { return closing_; }
    plat::TDateTime Date() const { return date_; }
    /// The order of this operation among the processings of its asset in force, if processed.
    std::optional<long long> Order() const { return order_; }

    /// The asset's figures as locked (dates as date-times).
    const TFigures& Figures() const { return figures_; }
    /// The item's stored value of a column (dates as date-times).
    plat::TValue ItemValue(const std::string& column) const;

    /// "Operação N da empresa C", for messages.
    std::string Name() const;
    /// Refuses the call naming the operation.
    [[noreturn]] void Refuse(const std::string& why) const;

    /// Number of the operation of the same asset in "2" or "4" processed after this one, or "".
    std::string LaterProcessed(TDatabase& db) const;

private:
    std::string company_, number_, asset_, item_, situation_, ident_, closing_;
    plat::TDateTime date_;
    std::optional<long long> order_;
    TFigures figures_;
    std::map<std::string, plat::TValue> itemValues_;
};

/// Asset columns processing may write, in the order they are locked and written.
const std::vector<std::string>& ProcessedAssetColumns();

} // namespace zep::server::detail
