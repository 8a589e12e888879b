#pragma once
/// Values held by fields, packets, query parameters and remote calls.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

/// Runtime failures that carry a message meant for the operator (Portuguese).
/// Everything the operator may see is raised as this or a subclass.
class EOperatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A database-aware operation was asked of a dataset in the wrong state, a field is unknown,
/// a text does not fit its field: faults of the calling code or of the data it was given.
class EDatabaseError : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// Text that is not a valid number or date in the system's plain form.
class EConvertError : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// A date with time of day, counted in days since 30/12/1899 (the "zero date"); the fraction is
/// the time of day. This is the representation the suite's data has always used, so the zero date
/// and date arithmetic in whole days behave as the screens expect.
class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : days_(days) {}

    /// Builds a date from its parts; throws EConvertError for an impossible date or time.
    static TDateTime Encode(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int msec = 0);
    /// True when the parts make a real date (leap years included).
    static bool IsValidDate(int year, int month, int day);

    constexpr double Days() const { return days_; }
    constexpr bool IsZero() const { return days_ == 0.0; }
    /// The calendar day only (time of day dropped).
    TDateTime DatePart() const;
    /// True when the time of day is exactly midnight.
    bool IsMidnight() const;

    struct Parts {
        int year, month, day, hour, minute, second, msec;
    };
    Parts Decode() const;

    TDateTime AddDays(int n) const { return TDateTime(days_ + n); }

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.days_ == b.days_; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.days_ <=> b.days_; }

private:
    double days_ = 0.0;
};

/// One value: empty, text, number or date-time.
class TValue {
public:
    enum class Kind { Null, Text, Float, DateTime };

    TValue() = default;
    TValue(std::string s) : v_(std::move(s)) {}
    TValue(std::string_view s) : v_(std::string(s)) {}
    TValue(const char* s) : v_(std::string(s)) {}
    TValue(double d) : v_(d) {}
    TValue(int i) : v_(static_cast<double>(i)) {}
    TValue(TDateTime d) : v_(d) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    bool IsText() const { return v_.index() == 1; }
    bool IsFloat() const { return v_.index() == 2; }
    bool IsDateTime() const { return v_.index() == 3; }

    /// Raw accessors; they throw std::bad_variant_access on the wrong kind.
    const std::string& Text() const { return std::get<std::string>(v_); }
    double Float() const { return std::get<double>(v_); }
    TDateTime DateTime() const { return std::get<TDateTime>(v_); }

    friend bool operator==(const TValue& a, const TValue& b) = default;

private:
    std::variant<std::monostate, std::string, double, TDateTime> v_;
};

} // namespace plat
