#pragma once
/// The accounting lots: one per company and month, released or not, locked last of all rows.

#include "appserver/Database.h"

#include <optional>
#include <string>

namespace zep::server::detail {

/// The month of a lot: the first day of the month of an operation's date.
plat::TDateTime LotMonth(plat::TDateTime date);

/// "mm/aaaa", for messages.
std::string LotMonthText(plat::TDateTime month);

/// Locks the company's lot of the month and tells whether it is released; nullopt when there is
/// none. With `create`, a missing lot is first created unreleased, stamped with the operator: the
/// insert ignores a conflict, so two first postings of one month both find the one lot.
std::optional<bool> LockLot(TDatabase& db, const std::string& company, plat::TDateTime month,
                            bool create, const std::string& op);

/// An amount in whole cents, rounded half away from zero from the decimal digits the value reads
/// as (1.005 is 1.01, as the operator typed it, although its binary double lies just below).
long long CentsOf(double value);

/// Cents in reais with the Brazilian separators: 123456 gives "1.234,56", -1 gives "-0,01".
std::string CentsText(long long cents);

} // namespace zep::server::detail
