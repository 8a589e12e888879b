#pragma once
/// zep-batch's preview: what the batch screen's run would store, asset by asset, on both books,
/// taken from the run itself with placeholder numbers and nothing sent.

#include "projection/Projection.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class TfrmCadAuto;

namespace zepbatch {

/// One asset of a previewed run: the item the run would store, and for a transfer the server's
/// fiscal figures beside the accounting ones it stores.
struct TPreviewRow {
    std::string Asset, Patrimony, Name;
    std::string OldGroup, NewGroup, OldType, NewType;
    double OldRate = 0, NewRate = 0, OldMonths = 0, NewMonths = 0, OldRemaining = 0;
    std::optional<double> NewRemaining; ///< empty when the run leaves it empty
    bool TransferExists = false;        ///< the existence check's answer
    /// Transfer only: the calculation's depreciation flags and fiscal rate and months.
    std::optional<std::string> Depreciates, DepreciatesFiscal;
    std::optional<double> FiscalRate, FiscalMonths;
};

/// Totals of one current group, in cents.
struct TPreviewTotal {
    std::string Group;
    int Assets = 0;
    long long OldRemainingCents = 0;
    std::optional<long long> NewRemainingCents; ///< empty when no asset was given one
};

/// One month of a group's (or the total's) projected sums on one book.
struct TProjectionLine {
    std::string Group; ///< empty for the total
    zep::projection::TBook Book = zep::projection::TBook::Accounting;
    zep::projection::TMonthRow Row;
};

/// Collects the rows while the run builds its items (installed as its seams while alive).
class TPreview {
public:
    /// `projectionMonths` above 0 adds, per current group and in total, each book's monthly
    /// charge and remaining value before and after for that many months from the first month
    /// any asset still depreciates (the asset's figures asked of the server, one call each).
    explicit TPreview(int projectionMonths = 0);
    ~TPreview();
    TPreview(const TPreview&) = delete;
    TPreview& operator=(const TPreview&) = delete;

    const std::vector<TPreviewRow>& Rows() const { return rows_; }
    bool Transfer() const { return transfer_; }
    /// Per current group, in code order.
    std::vector<TPreviewTotal> Totals() const;
    /// The projected sums by group (in code order) then in total, each book's months in order;
    /// empty without a projection.
    std::vector<TProjectionLine> Projection() const;

    /// A table for the terminal.
    void WriteTable(std::ostream& out) const;
    /// The CSV file (plat::TCsvWriter): a header row, then a row per asset.
    void WriteCsv(std::ostream& out) const;
    void WriteJson(std::ostream& out) const;

private:
    void Add(TfrmCadAuto& screen);

    std::vector<TPreviewRow> rows_;
    bool transfer_ = false;
    int numbers_ = 0;
    int projectionMonths_ = 0;
    zep::projection::TProjectionSums sums_;
};

/// Money (and rates) as the screens show them: two decimals, the decimal comma and the
/// thousands dot.
std::string Money(double value);

} // namespace zepbatch
