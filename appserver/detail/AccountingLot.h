#pragma once
/// The accounting lots: one per company and month, released or not, locked last of all rows.

#include "appserver/Database.h"
#include "platform/data/Format.h"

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

using plat::CentsOf;
using plat::CentsText;

} // namespace zep::server::detail
