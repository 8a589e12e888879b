/*
 * Checks the month-by-month depreciation forecast with figures worked out by hand. Charges splits
 * a remaining value in whole cents over the months left. FiguresAfter applies the terms of an
 * operation to an asset's accounting and fiscal books, and Project sets the series before and
 * after it side by side, month by month. TProjectionSums then adds such projections by group and
 * in total. Book figures are in currency units while rows are in cents, so 1200.0 in a book is
 * 120000 in a row.
 */
#include "projection/Projection.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zep::projection;
using plat::TDateTime;

namespace {

// `what` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ChargesCase {
    const char* what;
    TCents remaining;
    double months;
    std::vector<TCents> charges;
};

class ChargesTest : public testing::TestWithParam<ChargesCase> {};

TEST_P(ChargesTest, EachMonthTheRemainderOverTheMonthsLeftTheLastTakingTheRest) {
    const ChargesCase& c = GetParam();
    const auto got = Charges(c.remaining, c.months);
    EXPECT_EQ(got, c.charges);
    // No cent may be lost or invented by rounding; with no months there are no charges, so the sum
    // is zero whatever remains.
    EXPECT_EQ(std::accumulate(got.begin(), got.end(), TCents(0)), got.empty() ? 0 : c.remaining);
}

// The seven-month case runs 11/7 = 1.57 to 2, 9/6 = 1.5 to 2, 7/5 = 1.4 to 1, 6/4 = 1.5 to 2, 4/3
// = 1.33 to 1, 3/2 = 1.5 to 2, and 1 is left. Nothing remaining still yields a zero for each
// month, whereas no months yields an empty list.
INSTANTIATE_TEST_SUITE_P(
    ByHand, ChargesTest,
    testing::Values(ChargesCase{"even", 3000, 3, {1000, 1000, 1000}},
                    // 333,33 rounds down; then 667/2 = 333,5 rounds up; the last takes 333.
                    ChargesCase{"half_up_in_the_middle", 1000, 3, {333, 334, 333}},
                    // A fixed charge of round(11/7) = 2 cents would leave -1 for the last month.
                    ChargesCase{"small_value_long_life", 11, 7, {2, 2, 1, 2, 1, 2, 1}},
                    ChargesCase{"one_month_from_the_end", 12345, 1, {12345}},
                    ChargesCase{"nothing_left_to_depreciate", 0, 4, {0, 0, 0, 0}},
                    ChargesCase{"no_months_left", 500, 0, {}},
                    ChargesCase{"part_of_a_month_is_a_month", 1000, 2.5, {333, 334, 333}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MonthText, MonthAndYear) {
    EXPECT_EQ(MonthText(MonthOf(TDateTime::Encode(2026, 1, 31))), "01/2026");
    EXPECT_EQ(MonthText(MonthOf(TDateTime::Encode(2026, 12, 1))), "12/2026");
}

/// An asset last depreciated on 31/05/2026: 1.200,00 over 40 of its 60 accounting months and
/// 840,00 over 28 of its 48 fiscal months.
TAssetFigures Asset() {
    TAssetFigures a;
    // In order: remaining value, months left, months already taken, period and yearly rate. The
    // books must stay consistent, as the tests compute from them: 40 + 20 = 60 and 28 + 20 = 48,
    // the 20 being 10/2024 to 05/2026, and 60 months are 20% a year.
    a.Accounting = {1200.0, 40, 20, 60, 20.0};
    a.Fiscal = {840.0, 28, 20, 48, 25.0};
    a.Start = TDateTime::Encode(2024, 10, 1);
    a.LastDepreciation = TDateTime::Encode(2026, 5, 31);
    return a;
}

TEST(Projection, TransferChangesMonthsAndRatesOnBothBooksAndNoValue) {
    TOperationTerms t;
    t.Transfer = true;
    t.NewPeriod = 80;
    t.NewRate = 15.0;
    t.FiscalPeriod = 120;
    t.FiscalRate = 11.0;
    const TAssetFigures before = Asset();
    const TAssetFigures after = FiguresAfter(before, t);
    // A transfer sets the whole period, so the months already taken come off it: 80 - 20 = 60 here
    // and 120 - 20 = 100 in the fiscal book.
    EXPECT_EQ(after.Accounting, (TBookFigures{1200.0, 60, 20, 80, 15.0}));
    EXPECT_EQ(after.Fiscal, (TBookFigures{840.0, 100, 20, 120, 11.0}));

    const TProjection p = Project(before, after, TDateTime::Encode(2026, 6, 15));
    EXPECT_EQ(p.OperationMonth, MonthOf(TDateTime::Encode(2026, 6, 1)));
    const auto& a = p.Accounting.Rows;
    // The rows run as long as the longer series, 60 months after against 40 before.
    ASSERT_EQ(a.size(), 60u);
    // A row holds the month, the charges before and after, then the remainders before and after:
    // 120000/40 = 3000 leaves 117000, and 120000/60 = 2000 leaves 118000.
    EXPECT_EQ(a[0],
              (TMonthRow{MonthOf(TDateTime::Encode(2026, 6, 1)), 3000, 2000, 117000, 118000}));
    // 09/2029, the before series' last month, then only the after series, to 05/2031.
    EXPECT_EQ(a[39], (TMonthRow{MonthOf(TDateTime::Encode(2029, 9, 1)), 3000, 2000, 0, 40000}));
    EXPECT_EQ(a[40], (TMonthRow{MonthOf(TDateTime::Encode(2029, 10, 1)), 0, 2000, 0, 38000}));
    EXPECT_EQ(MonthText(a.back().Month), "05/2031");
    EXPECT_EQ(a.back().RemainingAfter, 0);
    // The difference is after minus before, so a negative one means a lower charge.
    EXPECT_EQ(a[0].Difference(), -1000);
    EXPECT_EQ(p.Accounting.RateBefore, 20.0);
    EXPECT_EQ(p.Accounting.RateAfter, 15.0);

    const auto& f = p.Fiscal.Rows;
    ASSERT_EQ(f.size(), 100u);
    EXPECT_EQ(f[0], (TMonthRow{a[0].Month, 3000, 840, 81000, 83160}));
    EXPECT_EQ(f[27].RemainingBefore, 0);
    EXPECT_EQ(f[28].ChargeBefore, 0);
}

// With no fiscal period in the terms the months drop to zero, but the fiscal value stays on the
// book.
TEST(Projection, TransferToAGroupWithoutFiscalPeriodLeavesNoFiscalMonths) {
    TOperationTerms t;
    t.Transfer = true;
    t.NewPeriod = 80;
    const TAssetFigures after = FiguresAfter(Asset(), t);
    EXPECT_EQ(after.Fiscal.MonthsLeft, 0);
    EXPECT_EQ(after.Fiscal.Period, 0);
    EXPECT_EQ(after.Fiscal.Remaining, 840.0);
}

TEST(Projection, AccountingRevaluationOfAnAssetOneMonthFromTheEndWithANewLifeOnly) {
    TAssetFigures before = Asset();
    before.Accounting = {100.0, 1, 59, 60, 20.0};
    // Last depreciation in October: the new life of 4 months ends in February.
    before.LastDepreciation = TDateTime::Encode(2026, 10, 31);
    TOperationTerms t;
    t.NewPeriod = 4;
    t.NewRate = 300.0;
    const TAssetFigures after = FiguresAfter(before, t);
    // Unlike a transfer, a revaluation's period is the life still to come: 4 months are left and
    // the total becomes 59 + 4 = 63. NewValue is unset, so the 100.0 stays.
    EXPECT_EQ(after.Accounting, (TBookFigures{100.0, 4, 59, 63, 300.0}));
    EXPECT_EQ(after.Fiscal, before.Fiscal);

    const TProjection p = Project(before, after, TDateTime::Encode(2026, 11, 3));
    const std::vector<TMonthRow> expected = {
        {MonthOf(TDateTime::Encode(2026, 11, 1)), 10000, 2500, 0, 7500},
        {MonthOf(TDateTime::Encode(2026, 12, 1)), 0, 2500, 0, 5000},
        {MonthOf(TDateTime::Encode(2027, 1, 1)), 0, 2500, 0, 2500},
        {MonthOf(TDateTime::Encode(2027, 2, 1)), 0, 2500, 0, 0},
    };
    EXPECT_EQ(p.Accounting.Rows, expected);
    // The terms leave the fiscal book alone, so its two series must agree in every month.
    for (const TMonthRow& r : p.Fiscal.Rows)
        ASSERT_EQ(r.ChargeBefore, r.ChargeAfter) << MonthText(r.Month);
}

TEST(Projection, FiscalRevaluationWithANewValueAndLifeZeroKeepsTheMonths) {
    TOperationTerms t;
    // Sends NewValue and NewRate to the fiscal book instead of the accounting one. With no new
    // period the 28 months stay, giving 42000/28 = 1500 a month.
    t.FiscalClosing = true;
    t.NewValue = 420.0;
    t.NewRate = 42.86;
    const TAssetFigures before = Asset();
    const TAssetFigures after = FiguresAfter(before, t);
    EXPECT_EQ(after.Fiscal, (TBookFigures{420.0, 28, 20, 48, 42.86}));
    EXPECT_EQ(after.Accounting, before.Accounting);
    const TProjection p = Project(before, after, TDateTime::Encode(2026, 6, 10));
    ASSERT_EQ(p.Fiscal.Rows.size(), 28u);
    EXPECT_EQ(p.Fiscal.Rows[0], (TMonthRow{p.Fiscal.Rows[0].Month, 3000, 1500, 81000, 40500}));
    EXPECT_EQ(p.Fiscal.Rows.back().RemainingAfter, 0);
}

TEST(Projection, RevaluationToARemainingValueOfZeroChargesNothing) {
    TOperationTerms t;
    // An explicit zero is a new value, not the absence of one, which would keep the 1200.0.
    t.NewValue = 0.0;
    TAssetFigures before = Asset();
    before.LastDepreciation.reset();
    const TAssetFigures after = FiguresAfter(before, t);
    const TProjection p = Project(before, after, TDateTime::Encode(2026, 6, 10));
    // Never depreciated: from the month of the start.
    ASSERT_EQ(p.Accounting.Rows.size(), 40u);
    // The series starts where depreciation is due, not at the operation's month of 06/2026.
    EXPECT_EQ(MonthText(p.Accounting.Rows[0].Month), "10/2024");
    for (const TMonthRow& r : p.Accounting.Rows) {
        ASSERT_EQ(r.ChargeAfter, 0);
        ASSERT_EQ(r.RemainingAfter, 0);
    }
    EXPECT_EQ(p.Accounting.Rows[0].ChargeBefore, 3000);
}

TEST(ProjectionSums, ByGroupAndInTotalAnAssetNotYetStartedCountsItsWholeValue) {
    // Numbers the rows in consecutive months from `first`, overwriting the zero given as their
    // month, and fills the accounting book only.
    auto projection = [](TMonth first, std::vector<TMonthRow> rows) {
        TProjection p;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].Month = first + static_cast<TMonth>(i);
        p.Accounting.Rows = rows;
        return p;
    };
    const TMonth june = MonthOf(TDateTime::Encode(2026, 6, 1));
    TProjectionSums sums;
    sums.Add("000001", projection(june, {{0, 100, 200, 100, 0}, {0, 100, 0, 0, 0}}));
    sums.Add("000002", projection(june + 1, {{0, 300, 150, 0, 150}, {0, 0, 150, 0, 0}}));
    sums.Add("000001", projection(june, {{0, 5, 5, 0, 0}}));

    EXPECT_EQ(sums.Groups(), (std::vector<std::string>{"000001", "000002"}));
    // In June the second asset has not begun, so its value before any charge counts as remaining:
    // 0 + 300 before and 150 + 150 after. That makes 100 + 300 + 0 = 400 and 0 + 300 + 0 = 300,
    // while the charges add only the two started assets.
    const std::vector<TMonthRow> total = {
        {june, 105, 205, 400, 300},
        {june + 1, 400, 150, 0, 150},
        {june + 2, 0, 150, 0, 0},
    };
    EXPECT_EQ(sums.Total(TBook::Accounting).Rows, total);
    // A group's rows begin at its own first month, not at the earliest month of the total.
    const std::vector<TMonthRow> second = {{june + 1, 300, 150, 0, 150}, {june + 2, 0, 150, 0, 0}};
    EXPECT_EQ(sums.Of("000002", TBook::Accounting).Rows, second);
    EXPECT_TRUE(sums.Total(TBook::Fiscal).Rows.empty());
}

} // namespace
