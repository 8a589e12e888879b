#pragma once
/// The documents the transfer screen hands to the desktop: the period's register for paper and
/// the projection of the depreciation for the chart window. Built from what the server answered,
/// worded from the screen's catalogue.

#include "library/Messages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/forms/Paper.h"
#include "projection/Projection.h"

#include <functional>
#include <string>

namespace zep {

/// What the register's page header says.
struct TRegisterHeader {
    std::string Company, CompanyName;
    plat::TDateTime From, To, EmittedAt;
    std::string Operator, OperatorName;
};

/// Loads an operation's especificação lines and accounting entries (each dataset replaced).
using TLoadOperationLines = std::function<void(
    const plat::TDataSet& reg, plat::TClientDataSet& lines, plat::TClientDataSet& entries)>;

/// The register of the operations in `reg` (`cdsRegTransContabil`, in its order): a block per
/// operation with its asset, both books before and after, its especificação lines and entries
/// and who included, processed and posted it; the totals per current group and overall; and a
/// last page with the counts by situation.
plat::TPaperDocument BuildRegister(const TMessages& msg, const TRegisterHeader& header,
                                   plat::TDataSet& reg, const TLoadOperationLines& load);

/// The chart window's document: a chart per book with the remaining value before and after as
/// lines and the monthly charge before and after as bars, the operation's month marked, and the
/// same figures as a table.
plat::TChartDocument BuildProjectionChart(const TMessages& msg, const std::string& title,
                                          const projection::TProjection& p);

/// The sums of several operations in the same form; no month is marked.
plat::TChartDocument BuildProjectionChart(const TMessages& msg, const std::string& title,
                                          const projection::TProjectionSums& sums);

} // namespace zep
