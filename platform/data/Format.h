#pragma once
/// Number and date texts: the system's format settings and its one plain text form of values.

#include "platform/data/Value.h"

#include <string>
#include <string_view>

namespace plat {

/// Format settings shared by the whole process. "The system's decimal separator" is
/// FormatSettings().DecimalSeparator. Defaults are the Brazilian ones.
struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
};

/// The process-wide settings (mutable so a test or the shell can change them).
TFormatSettings& FormatSettings();

/// Formats a number with a display-format picture such as "#,##0.00" or "0.00": '0' a required
/// digit, '#' an optional digit, ',' turns thousands grouping on, '.' marks the decimals, other
/// characters are copied. An empty picture gives the plain text of the number.
std::string FormatFloat(std::string_view picture, double value);

/// The plain text of a number: no thousands separator, the decimal separator of the settings and
/// the shortest digits that read back to the same double ("1,5", "-2", "0,1").
std::string FloatToText(double value);
/// Reads exactly the plain form (an optional '-', digits, an optional decimal separator with
/// digits); blanks around it are allowed. Anything else throws EConvertError naming the text.
double TextToFloat(std::string_view text);
/// As TextToFloat but without throwing.
bool TryTextToFloat(std::string_view text, double& out);

/// "dd/mm/yyyy", followed by " hh:nn:ss" only when the time is not midnight.
std::string DateTimeToText(TDateTime value);
/// "dd/mm/yyyy" only.
std::string DateToText(TDateTime value);
/// Reads "dd/mm/yyyy" or "dd/mm/yyyy hh:nn:ss"; anything else, or an impossible date, throws
/// EConvertError naming the text.
TDateTime TextToDateTime(std::string_view text);
bool TryTextToDateTime(std::string_view text, TDateTime& out);

/// ISO-8601 form used in packets and in SQLite: "yyyy-mm-ddThh:nn:ss", with ".zzz" when the
/// milliseconds are not zero. A date outside TDateTime::First..Last throws EConvertError.
std::string DateTimeToIso(TDateTime value);
/// Reads the ISO form ("yyyy-mm-dd", optionally followed by 'T' or ' ' and "hh:nn[:ss[.fff]]");
/// throws EConvertError otherwise.
TDateTime IsoToDateTime(std::string_view text);
bool TryIsoToDateTime(std::string_view text, TDateTime& out);

/// An amount in whole cents, rounded half away from zero from the decimal digits the value reads
/// as (1.005 is 1.01, as the operator typed it, although its binary double lies just below).
/// Throws std::invalid_argument for a value that is not finite.
long long CentsOf(double value);

/// Cents in reais with the Brazilian separators: 123456 gives "1.234,56", -1 gives "-0,01".
std::string CentsText(long long cents);

/// The plain text of any value: empty for Null, the text itself, FloatToText, DateTimeToText.
std::string ValueToText(const TValue& v);

/// How many characters of a value an error text names.
inline constexpr std::size_t kShownChars = 40;
/// A value as an error text names it: the value itself, or its first kShownChars characters
/// followed by "…" when it is longer. Every value a message repeats passes here, so no reply
/// echoes a long argument back.
std::string Shown(std::string_view value);

/// The one clock the system reads "today" and "now" from; tests set it.
class TClock {
public:
    static TDateTime Now();
    static TDateTime Today() { return Now().DatePart(); }
    /// Fixes the clock at a moment (for tests); Reset returns to the real clock.
    static void Set(TDateTime fixed);
    static void Reset();
};

} // namespace plat
