/*
 * Turns an asset's figures before and after an operation into monthly charge series in whole
 * cents, and sums such series over several operations. FiguresAfter derives the second set of
 * figures, and Project lays both sets out book by book from one shared first month.
 * TProjectionSums adds those rows up by month, under their group and in the total. Waiting values
 * and missing months are worked out at each query, not while adding, so projections may be added
 * in any order.
 */
#include "projection/Projection.h"

#include "platform/data/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zep::projection {

TMonth MonthOf(plat::TDateTime date) {
    const auto p = date.Decode();
    // Counting months from zero makes neighbours differ by one across a year's end: December 2023
    // is 24287 and January 2024 is 24288.
    return p.year * 12 + p.month - 1;
}

std::string MonthText(TMonth month) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%04d", month % 12 + 1, month / 12);
    return text;
}

TMonth TAssetFigures::FirstMonth() const {
    return LastDepreciation ? MonthOf(*LastDepreciation) + 1 : MonthOf(Start);
}

TAssetFigures FiguresAfter(const TAssetFigures& before, const TOperationTerms& terms) {
    TAssetFigures after = before;
    if (terms.Transfer) {
        TBookFigures& a = after.Accounting;
        a.Period = terms.NewPeriod;
        a.MonthsLeft = terms.NewPeriod - a.MonthsDone;
        a.Rate = terms.NewRate;
        TBookFigures& f = after.Fiscal;
        f.Period = std::max(0.0, terms.FiscalPeriod);
        // A fiscal period of 48 with 60 months done leaves 0 rather than -12, for which Charges
        // returns an empty series.
        f.MonthsLeft = std::max(0.0, f.Period - f.MonthsDone);
        f.Rate = terms.FiscalRate;
        return after;
    }
    // A reference into `after`, so the writes below reach the result while the other book keeps
    // its figures.
    TBookFigures& b = after.Of(terms.FiscalClosing ? TBook::Fiscal : TBook::Accounting);
    b.Rate = terms.NewRate;
    if (terms.NewPeriod > 0) {
        b.MonthsLeft = terms.NewPeriod;
        // The period covers the months done as well as the new life: 24 done and a new life of 36
        // give 60.
        b.Period = b.MonthsDone + terms.NewPeriod;
    }
    if (terms.NewValue)
        b.Remaining = *terms.NewValue;
    return after;
}

namespace {

/// a / b rounded half away from zero, for b > 0.
TCents DivideRounded(TCents a, TCents b) {
    // Division truncates toward zero and the remainder takes the sign of `a`, hence the separate
    // step away from zero: -5 / 2 gives q = -2, r = -1, and the result is -3.
    const TCents q = a / b, r = a % b;
    if (2 * (r < 0 ? -r : r) >= b)
        return q + (a < 0 ? -1 : 1);
    return q;
}

} // namespace

std::vector<TCents> Charges(TCents remaining, double months) {
    std::vector<TCents> charges;
    // Written as a negation so that a NaN is turned away too, before it reaches the cast.
    if (!(months > 0))
        return charges;
    const long long n = static_cast<long long>(std::ceil(months));
    charges.reserve(static_cast<std::size_t>(n));
    TCents left = remaining;
    for (long long k = n; k > 0; --k) {
        // Dividing what is left anew each month spreads the rounding, and the last charge takes
        // the rest, so the sum is exact: 100 over 3 months gives 33, then 67 / 2 = 34, then 33.
        const TCents c = k == 1 ? left : DivideRounded(left, k);
        charges.push_back(c);
        left -= c;
    }
    return charges;
}

namespace {

TBookProjection ProjectBook(const TBookFigures& before, const TBookFigures& after, TMonth first) {
    TBookProjection p;
    p.RateBefore = before.Rate;
    p.RateAfter = after.Rate;
    const TCents startBefore = plat::CentsOf(before.Remaining);
    const TCents startAfter = plat::CentsOf(after.Remaining);
    const auto b = Charges(startBefore, before.MonthsLeft);
    const auto a = Charges(startAfter, after.MonthsLeft);
    const std::size_t n = std::max(b.size(), a.size());
    p.Rows.reserve(n);
    TCents leftBefore = startBefore, leftAfter = startAfter;
    for (std::size_t i = 0; i < n; ++i) {
        TMonthRow r;
        r.Month = first + static_cast<TMonth>(i);
        r.ChargeBefore = i < b.size() ? b[i] : 0;
        r.ChargeAfter = i < a.size() ? a[i] : 0;
        leftBefore -= r.ChargeBefore;
        leftAfter -= r.ChargeAfter;
        r.RemainingBefore = leftBefore;
        r.RemainingAfter = leftAfter;
        p.Rows.push_back(r);
    }
    return p;
}

} // namespace

TProjection Project(const TAssetFigures& before, const TAssetFigures& after,
                    plat::TDateTime operationDate) {
    // An operation changes neither date, and one first month for all series lets rows be compared
    // by index.
    const TMonth first = before.FirstMonth();
    TProjection p;
    p.Accounting = ProjectBook(before.Accounting, after.Accounting, first);
    p.Fiscal = ProjectBook(before.Fiscal, after.Fiscal, first);
    p.OperationMonth = MonthOf(operationDate);
    return p;
}

void TProjectionSums::AddBook(TBookSums& into, const TBookProjection& from) {
    if (from.Rows.empty())
        return;
    for (const TMonthRow& r : from.Rows) {
        TMonthRow& s = into.Rows[r.Month];
        s.Month = r.Month;
        s.ChargeBefore += r.ChargeBefore;
        s.ChargeAfter += r.ChargeAfter;
        s.RemainingBefore += r.RemainingBefore;
        s.RemainingAfter += r.RemainingAfter;
    }
    // The opening value is the first row's remainder with its charge put back: 900 left after a
    // charge of 100 means 1000 before it.
    const TMonthRow& first = from.Rows.front();
    TMonthRow& u = into.Untouched[first.Month];
    u.RemainingBefore += first.RemainingBefore + first.ChargeBefore;
    u.RemainingAfter += first.RemainingAfter + first.ChargeAfter;
}

void TProjectionSums::Add(const std::string& group, const TProjection& p) {
    for (int book = 0; book < 2; ++book) {
        const TBookProjection& from = p.Of(static_cast<TBook>(book));
        // Indexing creates the group even when the projection has no rows, so it is listed and
        // Empty() turns false.
        AddBook(groups_[group].Books[book], from);
        AddBook(total_.Books[book], from);
    }
}

std::vector<std::string> TProjectionSums::Groups() const {
    std::vector<std::string> names;
    for (const auto& [name, sums] : groups_)
        names.push_back(name);
    return names;
}

TBookProjection TProjectionSums::Rows(const TBookSums& sums) {
    TBookProjection p;
    if (sums.Rows.empty())
        return p;
    // Before its first month an operation's asset still holds its whole value.
    TCents waitingBefore = 0, waitingAfter = 0;
    for (const auto& [month, u] : sums.Untouched) {
        waitingBefore += u.RemainingBefore;
        waitingAfter += u.RemainingAfter;
    }
    auto untouched = sums.Untouched.begin();
    const TMonth first = sums.Rows.begin()->first, last = sums.Rows.rbegin()->first;
    for (TMonth m = first; m <= last; ++m) {
        // From its first month on, an operation's rows carry its remainder, so its opening value
        // must leave the waiting sum or it would count twice. With 900 over three months from
        // month 10 and 500 from month 12, month 10 shows 600 + 500 = 1100. Both maps are sorted
        // and start at the same month, so one iterator moving forward is enough.
        if (untouched != sums.Untouched.end() && untouched->first == m) {
            waitingBefore -= untouched->second.RemainingBefore;
            waitingAfter -= untouched->second.RemainingAfter;
            ++untouched;
        }
        const auto it = sums.Rows.find(m);
        // A month between two series has no stored row; it gets zero charges and whatever is still
        // waiting.
        TMonthRow r = it == sums.Rows.end() ? TMonthRow{} : it->second;
        r.Month = m;
        r.RemainingBefore += waitingBefore;
        r.RemainingAfter += waitingAfter;
        p.Rows.push_back(r);
    }
    return p;
}

TBookProjection TProjectionSums::Of(const std::string& group, TBook book) const {
    const auto it = groups_.find(group);
    return it == groups_.end() ? TBookProjection{} : Rows(it->second.Books[static_cast<int>(book)]);
}

TBookProjection TProjectionSums::Total(TBook book) const {
    return Rows(total_.Books[static_cast<int>(book)]);
}

} // namespace zep::projection
