#pragma once
/// The depreciation of an asset month by month, on the accounting and the fiscal books, before
/// and after an operation: pure computation over the figures it is given, shared by the chart,
/// the period's register and the batch preview.

#include "platform/data/Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zep::projection {

/// An amount in whole cents.
using TCents = long long;

/// A month as a running number: year × 12 + month − 1.
using TMonth = int;

TMonth MonthOf(plat::TDateTime date);
/// "mm/aaaa".
std::string MonthText(TMonth month);

/// One book's depreciation figures, as the asset holds them.
struct TBookFigures {
    double Remaining = 0;  ///< value still to depreciate
    double MonthsLeft = 0; ///< months still to depreciate
    double MonthsDone = 0; ///< months already depreciated
    double Period = 0;     ///< depreciation period in months
    double Rate = 0;       ///< annual rate in percent: shown, never used in the charges

    bool operator==(const TBookFigures&) const = default;
};

enum class TBook { Accounting, Fiscal };

/// An asset's figures on both books, and where its depreciation stands.
struct TAssetFigures {
    TBookFigures Accounting, Fiscal;
    plat::TDateTime Start;                           ///< start of depreciation
    std::optional<plat::TDateTime> LastDepreciation; ///< none before the first month is taken

    const TBookFigures& Of(TBook book) const {
        return book == TBook::Accounting ? Accounting : Fiscal;
    }
    TBookFigures& Of(TBook book) { return book == TBook::Accounting ? Accounting : Fiscal; }
    /// The first month still to depreciate: the one after the last depreciation, or the start's.
    TMonth FirstMonth() const;
};

/// What an operation asks of its asset: the item's new figures and, for a transfer, the new
/// group's fiscal period and the fiscal rate of the new group and type.
struct TOperationTerms {
    bool Transfer = false;          ///< accounting transfer ("09"); otherwise a revaluation
    bool FiscalClosing = false;     ///< a revaluation of the fiscal books ("F")
    double NewPeriod = 0;           ///< transfer: the new period; revaluation: the new life
    double NewRate = 0;             ///< the item's new annual rate
    std::optional<double> NewValue; ///< revaluation: the new remaining value
    double FiscalPeriod = 0;        ///< transfer: the new group's fiscal period (0: none)
    double FiscalRate = 0;          ///< transfer: the new fiscal rate
};

/// The figures processing writes for the operation. A transfer sets the accounting period and
/// months left from the new period and the fiscal ones from the new group, and both rates; no
/// remaining value changes. A revaluation changes only its closing type's book: its rate, a new
/// life (> 0) its months left and period, a new value its remaining value.
TAssetFigures FiguresAfter(const TAssetFigures& before, const TOperationTerms& terms);

/// The monthly charges that write `remaining` off over `months` (rounded up to whole months):
/// each the remaining value over the months left, in cents rounded half away from zero, so the
/// last takes the rest. Empty for no months; one charge of everything for a fraction of one.
std::vector<TCents> Charges(TCents remaining, double months);

/// One month of one book.
struct TMonthRow {
    TMonth Month = 0;
    TCents ChargeBefore = 0, ChargeAfter = 0;
    /// What remains at the end of the month.
    TCents RemainingBefore = 0, RemainingAfter = 0;

    TCents Difference() const { return ChargeAfter - ChargeBefore; }
    bool operator==(const TMonthRow&) const = default;
};

/// One book month by month, from the first month still to depreciate to the end of the longer
/// of both series (a series that has ended charges 0 and leaves 0).
struct TBookProjection {
    std::vector<TMonthRow> Rows;
    double RateBefore = 0, RateAfter = 0;
};

struct TProjection {
    TBookProjection Accounting, Fiscal;
    TMonth OperationMonth = 0; ///< marked on the chart; the series do not start there

    const TBookProjection& Of(TBook book) const {
        return book == TBook::Accounting ? Accounting : Fiscal;
    }
};

/// Both books before and after, from the same first month (that of `before`).
TProjection Project(const TAssetFigures& before, const TAssetFigures& after,
                    plat::TDateTime operationDate);

/// Projections of several operations summed month by month, by group and in total.
class TProjectionSums {
public:
    void Add(const std::string& group, const TProjection& p);

    /// The groups in their codes' order.
    std::vector<std::string> Groups() const;
    /// A group's sums per book (no rates: a sum of rates means nothing).
    TBookProjection Of(const std::string& group, TBook book) const;
    TBookProjection Total(TBook book) const;
    bool Empty() const { return groups_.empty(); }

private:
    /// One book's sums: the rows by month, and what each projection leaves before its first
    /// month, by that month, so that a month before an operation's own counts its whole value.
    struct TBookSums {
        std::map<TMonth, TMonthRow> Rows;
        std::map<TMonth, TMonthRow> Untouched;
    };
    struct TSums {
        TBookSums Books[2];
    };
    static void AddBook(TBookSums& into, const TBookProjection& from);
    static TBookProjection Rows(const TBookSums& sums);
    std::map<std::string, TSums> groups_;
    TSums total_;
};

} // namespace zep::projection
