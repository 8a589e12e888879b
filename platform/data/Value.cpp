/*
 * Words failures for people and converts between day counts and calendar parts. Encode checks the
 * parts, counts whole days through DaysFromCivil and adds the time as a fraction; Decode reverses
 * this through CivilFromDays. DatePart and IsMidnight build on Decode, so they share its rounding
 * to the millisecond.
 */
#include "platform/data/Value.h"

#include <cmath>
#include <iostream>
#include <string>

namespace plat {

std::string DatabaseFailureText(TSqlErrorKind kind) {
    switch (kind) {
    case TSqlErrorKind::Busy:
        return "O banco de dados está ocupado com outra gravação; tente novamente.";
    case TSqlErrorKind::Timeout:
        return "O banco de dados não respondeu a tempo; a operação foi cancelada.";
    case TSqlErrorKind::Connection:
        return "O banco de dados está inacessível.";
    case TSqlErrorKind::CommitUnknown:
        return "Não foi possível confirmar se a operação foi gravada; verifique antes de repetir.";
    case TSqlErrorKind::Unique:
    case TSqlErrorKind::ForeignKey:
    case TSqlErrorKind::Check:
    case TSqlErrorKind::NotNull:
        return "Gravação recusada pelo banco de dados.";
    case TSqlErrorKind::InvalidText:
        return "Texto com caractere nulo não pode ser gravado.";
    case TSqlErrorKind::Denied:
        return "O banco de dados não permite essa leitura ou gravação a este acesso.";
    case TSqlErrorKind::Other:
        break;
    }
    // Reached for Other, and for a value outside the enumeration.
    return "Falha do banco de dados; os detalhes foram registrados no log.";
}

std::string PersonText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const EDatabaseFailure*>(&e)) {
        // Written before the detail is dropped, since the returned text carries only the kind and
        // may point the reader to the log.
        std::cerr << "database failure: " << db->what() << std::endl;
        return DatabaseFailureText(db->Kind());
    }
    return e.what();
}

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls last: January and February belong to the
    // year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 gives era 4 and doe 135080; 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 0 to 9 is March to December; 10 and 11 are January and February, which belong to the next
    // calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// 30/12/1899 is day 0.
constexpr long long kEpochOffset = 25569;
constexpr double kMsPerDay = 86400000.0;

} // namespace

bool TDateTime::IsValidDate(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

TDateTime TDateTime::Encode(int year, int month, int day, int hour, int minute, int second,
                            int msec) {
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Data ou hora inválida.");
    const double days = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec;
    // The fraction counts forward before the zero date as well: 29/12/1899 18:00 is -1 + 0.75 =
    // -0.25.
    return TDateTime(days + ms / kMsPerDay);
}

TDateTime TDateTime::First() {
    static const TDateTime first = Encode(kFirstYear, 1, 1);
    return first;
}

TDateTime TDateTime::Last() {
    static const TDateTime last = Encode(kLastYear, 12, 31, 23, 59, 59, 999);
    return last;
}

TDateTime::Parts TDateTime::Decode() const {
    // Floor, not truncation: -0.25 gives day -1 and the fraction 0.75, matching Encode.
    double dayPart = std::floor(days_);
    long long ms = std::llround((days_ - dayPart) * kMsPerDay);
    // Rounding can reach a full day: 86399999.6 ms becomes 86400000, which is midnight of the next
    // day, not hour 24.
    if (ms >= static_cast<long long>(kMsPerDay)) {
        ms -= static_cast<long long>(kMsPerDay);
        dayPart += 1;
    }
    Parts p{};
    CivilFromDays(static_cast<long long>(dayPart) - kEpochOffset, p.year, p.month, p.day);
    p.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

TDateTime TDateTime::DatePart() const {
    // Going through Decode rather than flooring days_ keeps the day equal to the one Decode
    // reports when rounding carries over.
    const Parts p = Decode();
    return TDateTime(static_cast<double>(DaysFromCivil(p.year, p.month, p.day) + kEpochOffset));
}

bool TDateTime::IsMidnight() const {
    const Parts p = Decode();
    return p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0;
}

} // namespace plat
