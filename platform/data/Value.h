#pragma once
/// Values held by fields, packets, query parameters and remote calls.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

/// A failure whose message is Portuguese text written for the operator: it may be shown as it
/// is. Nothing else may be shown as it is.
class EOperatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A dataset, query or connection used against its contract (a wrong state, an unknown field or
/// parameter, a second transaction): a fault of the calling code, not of the data or the
/// database.
class EDatabaseMisuse : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// What kind of database failure it is, read from the product's codes.
enum class TSqlErrorKind {
    Other,
    Unique,      ///< a unique or primary key violation
    ForeignKey,  ///< a foreign key violation
    Check,       ///< a CHECK violation (on SQLite also a constraint of no finer kind)
    NotNull,     ///< a NOT NULL violation
    Busy,        ///< a lock held by another connection, a deadlock or a serialization failure
    Timeout,     ///< the statement was interrupted at the connection's deadline
    Connection,  ///< the database could not be reached or the connection was lost
    InvalidText, ///< a text the product cannot store as it is (a NUL character)
    Denied,      ///< the connection's role, or a read-only file, does not allow it
    /// the connection broke, or was closed as hung, after COMMIT was sent: the transaction may
    /// or may not have been committed
    CommitUnknown,
};

/// A failure of the database product or of the connection to it. Its message is the product's
/// own text (English, with the statement): for the log, never for a person, who is told
/// PersonText's Portuguese reading of its kind instead.
class EDatabaseFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual TSqlErrorKind Kind() const = 0;
};

/// The Portuguese text a person is told of a database failure of this kind.
std::string DatabaseFailureText(TSqlErrorKind kind);

/// What a person is shown of a failure at the edge of a program (a message box, a reply, a
/// command's error output): a database failure's Portuguese text, its detail written to the
/// standard error (the log of these programs); anything else its own message.
std::string PersonText(const std::exception& e);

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
    /// True when the parts make a real date (leap years included) of a year from kFirstYear to
    /// kLastYear.
    static bool IsValidDate(int year, int month, int day);
    /// The years a date may have: those the four-digit forms write.
    static constexpr int kFirstYear = 1;
    static constexpr int kLastYear = 9999;
    /// The first moment of kFirstYear and the last millisecond of kLastYear.
    static TDateTime First();
    static TDateTime Last();
    /// True between First and Last: only such a date is written as a text, since a year past
    /// them would wrap to another in four digits and compare wrongly.
    bool InRange() const { return days_ >= First().days_ && days_ <= Last().days_; }

    constexpr double Days() const { return days_; }
    constexpr bool IsZero() const { return days_ == 0.0; }
    /// The calendar day only (time of day dropped).
    TDateTime DatePart() const;
    /// The last millisecond of the day: the bound of a period that ends on this day, which
    /// stays in range on the last day there is (the next day's start would not).
    TDateTime EndOfDay() const { return TDateTime(DatePart().days_ + 86399999.0 / 86400000.0); }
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
///
/// Datasets hold one of these per field and record, so it is kept to 24 bytes: texts of up to
/// 22 bytes live inside the value, longer ones in one allocation that copies of the value share
/// (a text never changes in place), so a long text that every record of a batch carries is held
/// once. The sharing is counted atomically: values cross threads in the server.
class TValue {
public:
    enum class Kind : std::uint8_t { Null, Text, Float, DateTime };

    TValue() noexcept { raw_[kTag] = 0; }
    TValue(std::string_view s) { SetText(s); }
    TValue(const std::string& s) { SetText(s); }
    TValue(const char* s) { SetText(std::string_view(s)); }
    TValue(double d) noexcept { SetNumber(Kind::Float, d); }
    TValue(int i) noexcept { SetNumber(Kind::Float, i); }
    TValue(TDateTime d) noexcept { SetNumber(Kind::DateTime, d.Days()); }
    TValue(const TValue& o) { CopyFrom(o); }
    TValue(TValue&& o) noexcept {
        std::memcpy(raw_, o.raw_, sizeof raw_);
        o.raw_[kTag] = 0;
    }
    TValue& operator=(const TValue& o) {
        if (this != &o) {
            Release();
            CopyFrom(o);
        }
        return *this;
    }
    TValue& operator=(TValue&& o) noexcept {
        if (this != &o) {
            Release();
            std::memcpy(raw_, o.raw_, sizeof raw_);
            o.raw_[kTag] = 0;
        }
        return *this;
    }
    ~TValue() { Release(); }

    Kind kind() const { return static_cast<Kind>(raw_[kTag] & 3); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsText() const { return kind() == Kind::Text; }
    bool IsFloat() const { return kind() == Kind::Float; }
    bool IsDateTime() const { return kind() == Kind::DateTime; }

    /// Raw accessors; they throw std::bad_variant_access on the wrong kind.
    std::string Text() const { return std::string(TextView()); }
    std::string_view TextView() const {
        if (!IsText())
            throw std::bad_variant_access();
        if (raw_[kTag] & kHeap) {
            std::uint32_t n;
            std::memcpy(&n, raw_ + 8, sizeof n);
            return {Heap()->Text(), n};
        }
        return {reinterpret_cast<const char*>(raw_), static_cast<std::size_t>(raw_[kTag] >> 3)};
    }
    double Float() const {
        if (!IsFloat())
            throw std::bad_variant_access();
        return Number();
    }
    TDateTime DateTime() const {
        if (!IsDateTime())
            throw std::bad_variant_access();
        return TDateTime(Number());
    }

    /// True when both are copies of one long text (they share its allocation): equal, known
    /// without reading the text.
    bool SharesText(const TValue& o) const {
        return (raw_[kTag] & kHeap) && (o.raw_[kTag] & kHeap) && Heap() == o.Heap();
    }

    friend bool operator==(const TValue& a, const TValue& b) {
        if (a.kind() != b.kind())
            return false;
        switch (a.kind()) {
        case Kind::Null:
            return true;
        case Kind::Text:
            return a.TextView() == b.TextView();
        default:
            return a.Number() == b.Number();
        }
    }

private:
    // Layout: bytes 0..22 hold a short text, or a number, or a pointer and a length; byte 23 is
    // the tag: kind in bits 0-1, the heap flag in bit 2, a short text's length in bits 3-7.
    static constexpr std::size_t kTag = 23;
    static constexpr std::uint8_t kHeap = 4;
    static constexpr std::size_t kSmall = 22;

    /// The head of a long text's allocation, which the text follows: how many values share it.
    struct THeapText {
        std::atomic<std::uint32_t> Shares;
        char* Text() { return reinterpret_cast<char*>(this) + sizeof(THeapText); }
    };
    THeapText* Heap() const {
        THeapText* h;
        std::memcpy(&h, raw_, sizeof h);
        return h;
    }

    double Number() const {
        double d;
        std::memcpy(&d, raw_, sizeof d);
        return d;
    }
    void SetNumber(Kind k, double d) {
        std::memcpy(raw_, &d, sizeof d);
        raw_[kTag] = static_cast<std::uint8_t>(k);
    }
    void SetText(std::string_view s) {
        if (s.size() <= kSmall) {
            std::memcpy(raw_, s.data(), s.size());
            raw_[kTag] =
                static_cast<std::uint8_t>(static_cast<std::uint8_t>(Kind::Text) | (s.size() << 3));
        } else {
            THeapText* h = new (::operator new(sizeof(THeapText) + s.size())) THeapText{1};
            std::memcpy(h->Text(), s.data(), s.size());
            const auto n = static_cast<std::uint32_t>(s.size());
            std::memcpy(raw_, &h, sizeof h);
            std::memcpy(raw_ + 8, &n, sizeof n);
            raw_[kTag] = static_cast<std::uint8_t>(Kind::Text) | kHeap;
        }
    }
    void CopyFrom(const TValue& o) {
        std::memcpy(raw_, o.raw_, sizeof raw_);
        if (raw_[kTag] & kHeap)
            Heap()->Shares.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept {
        if (raw_[kTag] & kHeap) {
            THeapText* h = Heap();
            if (h->Shares.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                h->~THeapText();
                ::operator delete(h);
            }
        }
        raw_[kTag] = 0;
    }

    alignas(8) std::uint8_t raw_[24];
};

static_assert(sizeof(TValue) == 24);

} // namespace plat
