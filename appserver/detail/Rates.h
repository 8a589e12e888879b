#pragma once
/// The annual depreciation rates of a group and a depreciation type, as the rate calculation
/// answers them and processing writes them.

namespace zep::server::detail {

/// Percent per year that writes an asset off over `months`, times the type's coefficient.
inline double AccountingRate(double months, double coefficient) {
    return 1200.0 / months * coefficient;
}

/// The fiscal rate also takes the type's incentive (percent); 0 for a group without a fiscal
/// period.
inline double FiscalRate(double fiscalMonths, double coefficient, double incentive) {
    return fiscalMonths > 0 ? 1200.0 / fiscalMonths * coefficient * (1 + incentive / 100.0) : 0.0;
}

} // namespace zep::server::detail
