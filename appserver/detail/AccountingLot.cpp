/*
 * Finds and locks the row of LOTECTBL for a company and month, and turns amounts into whole cents
 * and cents into text. LockLot compares the month for equality, so its caller must pass the first
 * of the month as LotMonth gives it. CentsOf and CentsText use no database; between them an amount
 * stays an integer, so no binary rounding enters after the conversion.
 */
#include "appserver/detail/AccountingLot.h"

#include "appserver/detail/OperationFigures.h"
#include "platform/data/Format.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace zep::server::detail {

using plat::TValue;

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
    // The insert comes before the locking SELECT so that there is a row to lock. An existing lot
    // keeps its release flag and its stamps.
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
    return (*lot)[0].Text() == "S";
}

long long CentsOf(double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("CentsOf: not a finite number");
    // The shortest fixed text that reads back as the value: the digits the operator typed.
    char text[400];
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // double. The 400 characters hold even the smallest doubles, whose zeros after the point run
    // past 300.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc())
        throw std::invalid_argument("CentsOf: value out of range");
    const std::string_view s(text, static_cast<std::size_t>(end - text));
    const bool negative = s.front() == '-';
    const std::string_view digits = negative ? s.substr(1) : s;
    const auto point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    long long cents = 0;
    for (char c : whole)
        cents = cents * 10 + (c - '0');
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Only the third decimal decides: 1.005 gives 100 from "1" and "00", then the '5' makes it
    // 101. The sign is applied afterwards, so -1.005 becomes -101.
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++cents;
    return negative ? -cents : cents;
}

std::string CentsText(long long cents) {
    const bool negative = cents < 0;
    // Negating as unsigned gives the lowest long long a magnitude too, which a signed negation
    // could not hold.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                    : static_cast<unsigned long long>(cents);
    std::string reais = std::to_string(v / 100);
    // Working from the right keeps the positions still to come valid: "1234567" becomes
    // "1234.567", then "1.234.567".
    for (int i = static_cast<int>(reais.size()) - 3; i > 0; i -= 3)
        reais.insert(static_cast<std::size_t>(i), ".");
    const unsigned long long c = v % 100;
    return (negative ? "-" : "") + reais + "," + (c < 10 ? "0" : "") + std::to_string(c);
}

} // namespace zep::server::detail
