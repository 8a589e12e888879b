#pragma once
/// The figures of an operation of the period's register (`cdsRegTransContabil`), as the
/// projection takes them.

#include "platform/data/DataSet.h"
#include "projection/Projection.h"

#include <functional>
#include <string>
#include <string_view>

namespace zep::projection {

/// An asset's figures from its stored columns (the asset's own names), read by `column`.
TAssetFigures AssetFiguresFrom(const std::function<plat::TValue(std::string_view)>& column);

/// One operation of the register with its figures before and after.
struct TOperationFigures {
    TAssetFigures Before, After;
    plat::TDateTime Date;
    std::string Group; ///< the asset's current group
    std::string Number;

    TProjection Projection() const { return Project(Before, After, Date); }
};

/// The register's current row. The figures before are those it gives; after, those processing
/// wrote for a processed or posted operation, and for a pending one those it would write.
TOperationFigures OperationFiguresOf(const plat::TDataSet& reg);

} // namespace zep::projection
