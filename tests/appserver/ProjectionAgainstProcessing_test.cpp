// The projection against the server's processing: after a real processing the asset's stored
// figures charge exactly the projection's "after" series, and after its cancel its "before".
//
// Seeded (company 01): 1 pending transfer of asset 2; 2 pending fiscal revaluation of asset 3
// with a new life of 12 months and no new value.

#include "platform/data/Format.h"
#include "projection/RegisterFigures.h"
#include "tests/appserver/TestServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zeptest;
using namespace zep::projection;
using plat::TValue;
using zep::server::TProduct;

namespace {

// Runs one pending operation per case through pending, processed and cancelled, and compares the
// asset row with the operation register at each stage. The projection is taken once, while the
// operation is pending, and that same object is the yardstick for both later states, so it must be
// built before the processing call. Stored balances are turned into month-by-month charges before
// they are compared. Cases either use the seeded operation as it is or rewrite it first through a
// setup function, which has to run before any figure is read.
TAssetFigures StoredAsset(TModuleClient& c, const char* asset) {
    const auto row = c.Db().QueryOne(
        "SELECT VRFALTADEPBEM, QTMESFALTADBEM, QTMESJADEPBEM, QTMESDEPBEM, VRTAXANODEPBEM, "
        "VRFALTDEPBEMFIS, QTMESFALTDBEMFIS, QTMESJADEPBEMFIS, QTMESDEPBEMFISC, VRTXANODEPBEMFI, "
        "DTINIDEPRECBEM, DTULTDEPBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = ?",
        {TValue(asset)});
    if (!row)
        throw std::runtime_error("no asset");
    // Same order as the SELECT list, because a name's index here is also its index in the row. The
    // two dates sit at 10 and 11, which the i >= 10 test relies on to convert them; a column
    // inserted before them shifts that limit.
    const std::vector<std::string_view> names = {
        "VRFALTADEPBEM",   "QTMESFALTADBEM",  "QTMESJADEPBEM",    "QTMESDEPBEM",
        "VRTAXANODEPBEM",  "VRFALTDEPBEMFIS", "QTMESFALTDBEMFIS", "QTMESJADEPBEMFIS",
        "QTMESDEPBEMFISC", "VRTXANODEPBEMFI", "DTINIDEPRECBEM",   "DTULTDEPBEM"};
    return AssetFiguresFrom([&](std::string_view column) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == column)
                return i >= 10 ? zep::server::TDatabase::DateOf((*row)[i]) : (*row)[i];
        // A column missing from the list reads as an empty value and raises no error, so a new
        // figure must be added to both lists.
        return TValue();
    });
}

plat::TDateTime EndOfDepreciation(TModuleClient& c, const char* asset) {
    const auto row = c.Db().QueryOne(
        "SELECT DTFINDEPBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = ?",
        {TValue(asset)});
    return zep::server::TDatabase::DateOf((*row)[0]).DateTime();
}

// Used on both sides of processing: the register row must be found by number alone whether the
// operation is pending or processed. Anything but exactly one row throws.
TOperationFigures Registered(TModuleClient& c, const char* number) {
    auto reg = c.Load("GetRegTransContabil", {Txt("01"), Empty(), Empty(), Txt(number)});
    if (reg->RecordCount() != 1)
        throw std::runtime_error("the register holds " + std::to_string(reg->RecordCount()) +
                                 " rows");
    return OperationFiguresOf(*reg);
}

/// The charges the asset's figures make on a book, against one side of the projection.
void ExpectSeries(const TAssetFigures& stored, const TProjection& p, bool after) {
    for (TBook book : {TBook::Accounting, TBook::Fiscal}) {
        SCOPED_TRACE(book == TBook::Accounting ? "accounting" : "fiscal");
        const TBookFigures& f = stored.Of(book);
        const auto charges = Charges(plat::CentsOf(f.Remaining), f.MonthsLeft);
        const auto& rows = p.Of(book).Rows;
        // The loop below runs over the projection's rows, so charges beyond the last row would go
        // unseen without this check. A failed ASSERT leaves only this function; the calling test
        // carries on.
        ASSERT_LE(charges.size(), rows.size());
        // Rows past the end of the stored series must be zero: with 5 charges and 12 rows, rows 5
        // to 11 are compared with 0.
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(after ? rows[i].ChargeAfter : rows[i].ChargeBefore,
                      i < charges.size() ? charges[i] : 0)
                << MonthText(rows[i].Month);
        // With equal amounts, a series shifted by a month would pass the loop, so the starting
        // month is compared too. An empty projection compares 0 with 0.
        EXPECT_EQ(rows.empty() ? 0 : rows.front().Month, rows.empty() ? 0 : stored.FirstMonth());
    }
}

struct Case {
    const char* Name;
    const char* Number;
    const char* Asset;
    /// Changes the seeded pending operation before anything is read.
    std::function<void(TModuleClient&)> Setup;
};

class ProjectionAgainstProcessing : public testing::TestWithParam<std::tuple<TProduct, Case>> {};

TEST_P(ProjectionAgainstProcessing, AfterSeriesIsWhatProcessingWritesBeforeIsWhatCancelRestores) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    if (c.Setup)
        c.Setup(client);
    const TAssetFigures asset = StoredAsset(client, c.Asset);
    const TOperationFigures pending = Registered(client, c.Number);
    EXPECT_EQ(pending.Before.Accounting, asset.Accounting);
    EXPECT_EQ(pending.Before.Fiscal, asset.Fiscal);
    const TProjection p = pending.Projection();

    client.Call("SetProcessar", {Txt("01"), Txt(""), Txt(c.Number), Txt("R"), Txt("000000000002")});
    const TAssetFigures processed = StoredAsset(client, c.Asset);
    ExpectSeries(processed, p, true);
    EXPECT_EQ(pending.After.Accounting, processed.Accounting);
    EXPECT_EQ(pending.After.Fiscal, processed.Fiscal);
    // The accounting series ends in the month of the end of depreciation processing wrote.
    if (processed.Accounting.MonthsLeft != asset.Accounting.MonthsLeft) {
        // Only the length of the series matters here, so the amount passed is zero. The first
        // month counts as one of the n, hence the minus one: 7 charges starting in month 3 end in
        // month 9.
        const auto n = Charges(0, processed.Accounting.MonthsLeft).size();
        EXPECT_EQ(MonthText(processed.FirstMonth() + static_cast<TMonth>(n) - 1),
                  MonthText(MonthOf(EndOfDepreciation(client, c.Asset))));
    }
    // Read back once processed, from what processing replaced and wrote: the same projection.
    const TOperationFigures done = Registered(client, c.Number);
    EXPECT_EQ(done.Before.Accounting, asset.Accounting);
    EXPECT_EQ(done.Before.Fiscal, asset.Fiscal);
    EXPECT_EQ(done.After.Accounting, processed.Accounting);
    EXPECT_EQ(done.After.Fiscal, processed.Fiscal);

    client.Call("SetCancelar",
                {Txt("01"), Txt(c.Number), Txt("R"), Txt("000000000002"), Txt("C"), Txt("TC")},
                {5});
    ExpectSeries(StoredAsset(client, c.Asset), p, false);
}

void Sql(TModuleClient& c, const std::string& sql, const std::vector<TValue>& params = {}) {
    c.Db().Exec(sql, params);
}

/// Operation 2 as a revaluation of the given closing with a new life and value (negative: none).
std::function<void(TModuleClient&)> Revaluation(const char* closing, double life, double share) {
    // Captures by value because the function runs long after this call returns. The closing is
    // copied as a pointer, so pass a string literal.
    return [=](TModuleClient& c) {
        const bool fiscal = std::string(closing) == "F";
        const TAssetFigures a = StoredAsset(c, "0000000003");
        const TBookFigures& b = fiscal ? a.Fiscal : a.Accounting;
        Sql(c,
            "UPDATE CAPAOPERABEM SET IDTIPOFECHAOPER = ? WHERE CDEMPRESA = '01' AND "
            "NRSEQCAPAOPEBEM = '0000000002'",
            {TValue(closing)});
        // The new life never exceeds what the book has left: 5 with 40 months left stays 5, with 3
        // left becomes 3.
        const double months = std::min(life, b.MonthsLeft);
        // A negative share stores null, while a share of 0 stores a real value of zero. The value
        // is cut to whole cents: 0.4 of 1234.56 is 493.824, stored as 493.82. The yearly rate is
        // 1200 over the months, so 5 months give 240; a life of 0 would divide by zero and uses
        // the book's full period instead, 60 months giving 20.
        Sql(c,
            "UPDATE ITCAPAOPERABEM SET QTMESDEPITCNOVO = ?, VRFALTADEPNOVO = ?, VRTAXDEPITCNOVO = "
            "? WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = '0000000002'",
            {TValue(months),
             share < 0 ? TValue() : TValue(plat::CentsOf(b.Remaining * share) / 100.0),
             TValue(1200.0 / (months > 0 ? months : b.Period))});
    };
}

// Cases built with Revaluation must name operation 2 and asset 3, which it has fixed in its code.
const Case kCases[] = {
    {"Transfer", "0000000001", "0000000002", nullptr},
    {"FiscalNewLife", "0000000002", "0000000003", nullptr},
    {"FiscalNewValueAndLife", "0000000002", "0000000003", Revaluation("F", 5, 0.4)},
    {"AccountingNewLifeOnly", "0000000002", "0000000003", Revaluation("C", 7, -1)},
    {"AccountingNewValueLifeZero", "0000000002", "0000000003", Revaluation("C", 0, 0.5)},
    {"AccountingToZero", "0000000002", "0000000003", Revaluation("C", 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProjectionAgainstProcessing,
                         testing::Combine(BothProducts(), testing::ValuesIn(kCases)),
                         ProductCaseName());

} // namespace
