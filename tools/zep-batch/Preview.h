#pragma once
/// zep-batch's preview: what the batch screen's run would store, asset by asset, on both books,
/// taken from the run itself with placeholder numbers and nothing sent.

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

/// Totals of one current group.
struct TPreviewTotal {
    std::string Group;
    int Assets = 0;
    double OldRemaining = 0, NewRemaining = 0;
};

/// Collects the rows while the run builds its items (installed as its seams while alive).
class TPreview {
public:
    TPreview();
    ~TPreview();
    TPreview(const TPreview&) = delete;
    TPreview& operator=(const TPreview&) = delete;

    const std::vector<TPreviewRow>& Rows() const { return rows_; }
    bool Transfer() const { return transfer_; }
    /// Per current group, in code order.
    std::vector<TPreviewTotal> Totals() const;

    /// A table for the terminal.
    void WriteTable(std::ostream& out) const;
    /// UTF-8, a header row, ";" between fields and the decimal comma.
    void WriteCsv(std::ostream& out) const;
    void WriteJson(std::ostream& out) const;

private:
    void Add(TfrmCadAuto& screen);

    std::vector<TPreviewRow> rows_;
    bool transfer_ = false;
    int numbers_ = 0;
};

/// A number with the decimal comma, as short as it reads back exactly.
std::string DecimalComma(double value);

} // namespace zepbatch
