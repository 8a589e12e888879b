/*
 * Turns numbers, dates and cent amounts into text and back, and supplies the current time.
 * Operator-facing texts take their separators from the shared FormatSettings, while the ISO and
 * cents forms use fixed ones. Parsing is strict: the Try functions check the whole text and return
 * false, and the throwing versions wrap them, adding an error that quotes the text through Shown.
 * Number pictures are split by FormatFloat and rounded on decimal digits by RoundedDigits. TClock
 * returns a fixed moment while one is set, otherwise local time.
 */
#include "platform/data/Format.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace plat {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

namespace {

// Strips only blanks and tabs; a line break stays and makes the parsers refuse the text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds |value| half away from zero to `decimals` places, working on its 15 significant
// digits so that 2.675 rounds to 2.68 as an accountant expects, not to the binary 2.67.
// Returns the digits of the integer part and of the fraction.
void RoundedDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
    char buf[64];
    // Worked example, 2.675 to 2 places: the digits are 267500000000000 with point 1, so keep is
    // 3. The digit at index 3 is '5', so 267 goes up to 268, giving "2" and "68".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    std::string mant;
    mant += buf[0];
    // Skips the point at buf[1] and takes the 14 decimals; 'e' is at index 16, so the signed
    // exponent starts at 17.
    mant.append(buf + 2, 14);
    const int exp = std::atoi(buf + 17);
    // Position of the decimal point inside mant (digits before it).
    int point = exp + 1;
    std::string digits = mant;
    if (point <= 0) {
        // Numbers below 1 get leading zeros so that one digit stands before the point: 0.05 has
        // point -1, gets two zeros and becomes 00500... with point 1.
        digits.insert(0, static_cast<std::size_t>(1 - point), '0');
        point = 1;
    }
    const int keep = point + decimals;
    // Guarantees that the rounding digit at index keep exists, for large numbers or many decimals.
    if (static_cast<int>(digits.size()) < keep + 1)
        digits.append(static_cast<std::size_t>(keep + 1 - static_cast<int>(digits.size())), '0');
    bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    for (int i = keep - 1; up && i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
        } else {
            ++digits[static_cast<std::size_t>(i)];
            up = false;
        }
    }
    // The carry ran past the first digit: 9.99 to one place turns 99 into 00, then 100 with point
    // 2, giving "10" and "0".
    if (up) {
        digits.insert(digits.begin(), '1');
        ++point;
    }
    intPart = digits.substr(0, static_cast<std::size_t>(point));
    fracPart = digits.substr(static_cast<std::size_t>(point));
    std::size_t nz = intPart.find_first_not_of('0');
    // An integer part of zero becomes empty, so the picture decides whether a zero shows: 0.05 is
    // "0,05" with "0.00" but ",05" with "#.00".
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

} // namespace

std::string FormatFloat(std::string_view picture, double value) {
    if (picture.empty())
        return FloatToText(value);
    // Infinity and NaN have no digits for RoundedDigits to work on, so they bypass the picture.
    if (!std::isfinite(value))
        return FloatToText(value);
    // Only the first section of a picture is used; the sign is written in front.
    const std::size_t semi = picture.find(';');
    if (semi != std::string_view::npos)
        picture = picture.substr(0, semi);
    const std::size_t first = picture.find_first_of("0#");
    const std::size_t last = picture.find_last_of("0#");
    // A picture without digit places is returned as it stands, and the number does not appear.
    if (first == std::string_view::npos)
        return std::string(picture);
    const std::string_view prefix = picture.substr(0, first);
    const std::string_view suffix = picture.substr(last + 1);
    const std::string_view body = picture.substr(first, last - first + 1);
    const std::size_t dot = body.find('.');
    const std::string_view intPic = body.substr(0, dot);
    const std::string_view fracPic =
        dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    // Only the presence of a comma counts, not its position; groups are always three digits.
    const bool thousands = intPic.find(',') != std::string_view::npos;
    int minInt = 0;
    for (char c : intPic)
        minInt += c == '0';
    int minFrac = 0, maxFrac = 0;
    for (char c : fracPic) {
        if (c == '0') {
            ++minFrac;
            ++maxFrac;
        } else if (c == '#') {
            ++maxFrac;
        }
    }

    std::string ip, fp;
    RoundedDigits(value, maxFrac, ip, fp);
    // Drops optional zeros only: 1.5 with "0.0##" yields "500", cut back to "5" because one
    // decimal is required.
    while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    if (static_cast<int>(ip.size()) < minInt)
        ip.insert(0, static_cast<std::size_t>(minInt) - ip.size(), '0');
    // Judged on the rounded digits, so -0.001 with "0.00" gives "0,00" without a minus sign.
    const bool isZero = ip.find_first_not_of('0') == std::string::npos &&
                        fp.find_first_not_of('0') == std::string::npos;
    const TFormatSettings& fs = FormatSettings();
    std::string grouped;
    if (thousands) {
        for (std::size_t i = 0; i < ip.size(); ++i) {
            // A separator goes in wherever the digits left are a multiple of three: 1234567 gets
            // one before index 1 and one before index 4.
            if (i > 0 && (ip.size() - i) % 3 == 0)
                grouped += fs.ThousandSeparator;
            grouped += ip[i];
        }
    } else {
        grouped = ip;
    }
    std::string out;
    if (value < 0 && !isZero)
        out += '-';
    // The sign precedes the copied prefix: -5 with "R$ 0.00" gives "-R$ 5,00".
    out += prefix;
    out += grouped;
    if (!fp.empty()) {
        out += fs.DecimalSeparator;
        out += fp;
    }
    out += suffix;
    return out;
}

std::string FloatToText(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Also catches negative zero, which would otherwise be written "-0".
    if (value == 0.0)
        return "0";
    char buf[400];
    // Fixed notation keeps exponents out, since TryTextToFloat does not read them. Without a
    // precision, to_chars writes the shortest digits that restore the value.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos)
        s[dot] = FormatSettings().DecimalSeparator;
    return s;
}

bool TryTextToFloat(std::string_view text, double& out) {
    std::string_view s = Trim(text);
    const char sep = FormatSettings().DecimalSeparator;
    // A copy with '.' as the decimal mark, the only one from_chars reads. Checking the form by
    // hand also refuses what from_chars would take, such as "1e3" or "inf", as well as "1.234,5",
    // ",5" and "5,".
    std::string norm;
    norm.reserve(s.size());
    std::size_t i = 0;
    // Copies a run of digits; false when there is none.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            norm += s[i++];
        return i > start;
    };
    if (i < s.size() && s[i] == '-')
        norm += s[i++];
    if (!digits())
        return false;
    if (i < s.size() && s[i] == sep) {
        norm += '.';
        ++i;
        if (!digits())
            return false;
    }
    if (i != s.size())
        return false;
    // Can still fail on well-formed text when the number is too large for a double.
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), out);
    return res.ec == std::errc() && res.ptr == norm.data() + norm.size();
}

double TextToFloat(std::string_view text) {
    double d = 0;
    if (!TryTextToFloat(text, d))
        throw EConvertError("'" + Shown(text) + "' não é um número válido.");
    return d;
}

namespace {

void Put2(std::string& s, int v) {
    s += static_cast<char>('0' + v / 10 % 10);
    s += static_cast<char>('0' + v % 10);
}
void Put4(std::string& s, int v) {
    Put2(s, v / 100);
    Put2(s, v % 100);
}

// A date past the years four digits hold would be written as another year.
void RequireInRange(TDateTime value) {
    if (!value.InRange())
        throw EConvertError("Data fora do intervalo aceito (anos 0001 a 9999).");
}

// Takes exactly n digits, with no sign or blank, and leaves out unchanged on failure.
bool ReadN(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (!IsDigit(s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

bool MakeDate(int y, int mo, int d, int h, int mi, int se, int ms, TDateTime& out) {
    // Has to pass before Encode is called. Negative times need no test, because ReadN yields none.
    if (!TDateTime::IsValidDate(y, mo, d) || h > 23 || mi > 59 || se > 59 || ms > 999)
        return false;
    out = TDateTime::Encode(y, mo, d, h, mi, se, ms);
    return true;
}

} // namespace

std::string DateToText(TDateTime value) {
    const auto p = value.Decode();
    const char ds = FormatSettings().DateSeparator;
    std::string s;
    Put2(s, p.day);
    s += ds;
    Put2(s, p.month);
    s += ds;
    Put4(s, p.year);
    return s;
}

std::string DateTimeToText(TDateTime value) {
    std::string s = DateToText(value);
    if (!value.IsMidnight()) {
        const auto p = value.Decode();
        const char ts = FormatSettings().TimeSeparator;
        s += ' ';
        Put2(s, p.hour);
        s += ts;
        Put2(s, p.minute);
        s += ts;
        // Milliseconds are not written, so they are lost on a round trip through this form;
        // DateTimeToIso keeps them.
        Put2(s, p.second);
    }
    return s;
}

bool TryTextToDateTime(std::string_view text, TDateTime& out) {
    std::string_view s = Trim(text);
    const char ds = FormatSettings().DateSeparator;
    const char ts = FormatSettings().TimeSeparator;
    int d, mo, y, h = 0, mi = 0, se = 0;
    // The length selects the form, so "1/2/2024" and "01/02/2024 10:30" are both refused.
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (!ReadN(s, 0, 2, d) || s[2] != ds || !ReadN(s, 3, 2, mo) || s[5] != ds || !ReadN(s, 6, 4, y))
        return false;
    if (s.size() == 19 && (s[10] != ' ' || !ReadN(s, 11, 2, h) || s[13] != ts ||
                           !ReadN(s, 14, 2, mi) || s[16] != ts || !ReadN(s, 17, 2, se)))
        return false;
    return MakeDate(y, mo, d, h, mi, se, 0, out);
}

TDateTime TextToDateTime(std::string_view text) {
    TDateTime d;
    if (!TryTextToDateTime(text, d))
        throw EConvertError("'" + Shown(text) + "' não é uma data válida.");
    return d;
}

std::string DateTimeToIso(TDateTime value) {
    // Comes first because Put4 keeps only the last four digits: year 12345 would come out as
    // "2345".
    RequireInRange(value);
    const auto p = value.Decode();
    std::string s;
    s.reserve(23);
    Put4(s, p.year);
    s += '-';
    Put2(s, p.month);
    s += '-';
    Put2(s, p.day);
    s += 'T';
    Put2(s, p.hour);
    s += ':';
    Put2(s, p.minute);
    s += ':';
    Put2(s, p.second);
    // Always three digits, so 7 milliseconds are written ".007".
    if (p.msec != 0) {
        s += '.';
        s += static_cast<char>('0' + p.msec / 100);
        Put2(s, p.msec % 100);
    }
    return s;
}

bool TryIsoToDateTime(std::string_view s, TDateTime& out) {
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (s.size() < 10 || !ReadN(s, 0, 4, y) || s[4] != '-' || !ReadN(s, 5, 2, mo) || s[7] != '-' ||
        !ReadN(s, 8, 2, d))
        return false;
    std::size_t i = 10;
    if (i < s.size()) {
        if ((s[i] != 'T' && s[i] != ' ') || !ReadN(s, i + 1, 2, h) || i + 3 >= s.size() ||
            s[i + 3] != ':' || !ReadN(s, i + 4, 2, mi))
            return false;
        i += 6;
        if (i < s.size() && s[i] == ':') {
            if (!ReadN(s, i + 1, 2, se))
                return false;
            i += 3;
            if (i < s.size() && s[i] == '.') {
                ++i;
                int digits = 0;
                int frac = 0;
                while (i < s.size() && IsDigit(s[i])) {
                    // Digits after the third are consumed but dropped, not rounded: ".1239" gives
                    // 123.
                    if (digits < 3)
                        frac = frac * 10 + (s[i] - '0');
                    ++digits;
                    ++i;
                }
                if (digits == 0)
                    return false;
                // Scales short fractions to milliseconds: ".5" is read as 5 and becomes 500.
                for (int k = digits; k < 3; ++k)
                    frac *= 10;
                ms = frac;
            }
        }
        // Anything left over is refused, including a zone mark such as "Z".
        if (i != s.size())
            return false;
    }
    return MakeDate(y, mo, d, h, mi, se, ms, out);
}

TDateTime IsoToDateTime(std::string_view text) {
    TDateTime d;
    if (!TryIsoToDateTime(text, d))
        throw EConvertError("'" + Shown(text) + "' não é uma data válida.");
    return d;
}

std::string ValueToText(const TValue& v) {
    switch (v.kind()) {
    case TValue::Kind::Null:
        return {};
    case TValue::Kind::Text:
        return v.Text();
    case TValue::Kind::Float:
        return FloatToText(v.Float());
    case TValue::Kind::DateTime:
        return DateTimeToText(v.DateTime());
    }
    return {};
}

namespace {
std::mutex gClockMutex;
std::optional<TDateTime> gFixed;
} // namespace

TDateTime TClock::Now() {
    {
        // Held only while gFixed is read; Set and Reset may run on other threads.
        std::lock_guard lock(gClockMutex);
        if (gFixed)
            return *gFixed;
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto t = system_clock::to_time_t(now);
    std::tm tm{};
    // Fills the caller's own tm, whereas localtime shares one buffer between threads.
    localtime_r(&t, &tm);
    const int ms =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // tm counts years from 1900 and months from 0. A leap second, reported as 60, is written as
    // 59.
    return TDateTime::Encode(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec < 60 ? tm.tm_sec : 59, ms);
}

void TClock::Set(TDateTime fixed) {
    std::lock_guard lock(gClockMutex);
    gFixed = fixed;
}

void TClock::Reset() {
    std::lock_guard lock(gClockMutex);
    gFixed.reset();
}

std::string Shown(std::string_view value) {
    std::size_t chars = 0, end = 0;
    while (end < value.size() && chars < kShownChars) {
        ++chars;
        ++end;
        // Takes the continuation bytes along with their first byte, so the cut never splits a
        // character.
        while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            ++end;
    }
    // A value of exactly kShownChars characters ends here too and gets no ellipsis.
    if (end == value.size())
        return std::string(value);
    return std::string(value.substr(0, end)) + "…";
}

long long CentsOf(double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("CentsOf: not a finite number");
    // The shortest fixed text that reads back as the value: the digits the operator typed.
    char text[400];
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
    // Takes exactly two decimals, filling with zeros: 2.5 becomes 250.
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The third decimal alone settles the rounding: 1.005 has fraction "005", so 100 becomes 101.
    // The sign is applied afterwards, so -1.005 gives -101, away from zero.
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++cents;
    return negative ? -cents : cents;
}

std::string CentsText(long long cents) {
    const bool negative = cents < 0;
    // Negated as unsigned because the lowest long long has no positive counterpart.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                    : static_cast<unsigned long long>(cents);
    std::string reais = std::to_string(v / 100);
    // Works from the right so that earlier positions stay valid: 1234567 becomes 1234.567, then
    // 1.234.567.
    for (int i = static_cast<int>(reais.size()) - 3; i > 0; i -= 3)
        reais.insert(static_cast<std::size_t>(i), ".");
    const unsigned long long c = v % 100;
    return (negative ? "-" : "") + reais + "," + (c < 10 ? "0" : "") + std::to_string(c);
}

} // namespace plat
