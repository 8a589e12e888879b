/*
 * Reduces a date to its month, formats that month for messages, and reads a company's lot under
 * lock. LockLot finds the lot by equality on the month, so a date must go through LotMonth first.
 */
#include "appserver/detail/AccountingLot.h"

#include "appserver/detail/OperationFigures.h"
#include "platform/data/Format.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace zep::server::detail {

using plat::TValue;

// 15 March and 31 March 2024 both give 1 March 2024, so they lead to the same lot.
plat::TDateTime LotMonth(plat::TDateTime date) {
    const auto p = date.Decode();
    return plat::TDateTime::Encode(p.year, p.month, 1);
}

std::string LotMonthText(plat::TDateTime month) {
    const auto p = month.Decode();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%04d", p.month, p.year);
    return text;
}

std::optional<bool> LockLot(TDatabase& db, const std::string& company, plat::TDateTime month,
                            bool create, const std::string& op) {
    if (create)
        db.Exec("INSERT INTO LOTECTBL (CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL, DTATULOTECTBL, "
                "CDOPEATULOTECTBL) VALUES (?, ?, 'N', ?, ?) "
                "ON CONFLICT (CDEMPRESA, DTMESLOTECTBL) DO NOTHING",
                {TValue(company), TValue(month), TValue(plat::TClock::Now()), TValue(op)});
    const auto lot = db.QueryOne(std::string("SELECT IDLIBLOTECTBL FROM LOTECTBL WHERE "
                                             "CDEMPRESA = ? AND DTMESLOTECTBL = ?") +
                                     std::string(db.Dialect().ForUpdate()),
                                 {TValue(company), TValue(month)});
    if (!lot)
        return std::nullopt;
    // Exactly "S" counts as released; the 'N' written at creation reads as false, which differs
    // from the nullopt of a missing lot.
    return (*lot)[0].Text() == "S";
}

} // namespace zep::server::detail
