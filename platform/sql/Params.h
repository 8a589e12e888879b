#pragma once
/// Named parameters of a statement (`:P_NAME`), held as text.

#include "platform/data/Value.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

/// One named parameter. Every value is held as text and always sent bound, never spliced into the
/// statement. The typed setters choose the text both products read: numbers with '.' as decimal
/// point (the shortest digits that read back to the same double), dates as ISO-8601
/// "yyyy-mm-ddThh:nn:ss[.zzz]". SQLite keeps dates as that text, so dates compared in SQL must
/// all be written through SetAsDateTime to compare correctly.
class TParam {
public:
    /// What the value was set as. SQLite binds a Float as a number (a whole one as an integer, so
    /// a text column stores "3" as PostgreSQL does), since expressions without column affinity
    /// would compare its text as text; everything else is sent as text.
    enum class Kind { Text, Float, DateTime };

    explicit TParam(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    void SetAsString(std::string_view s);
    void SetAsFloat(double d);
    void SetAsInteger(long long i);
    void SetAsDateTime(TDateTime d);
    /// Sets the value to SQL NULL (a set value: the statement may run).
    void Clear();

    /// False until a value (or NULL) was set; a statement refuses to run with an unset parameter.
    bool IsAssigned() const { return assigned_; }
    bool IsNull() const { return !text_.has_value(); }
    /// The text sent to the database; empty for NULL.
    std::string AsString() const { return text_.value_or(std::string()); }
    Kind ValueKind() const { return kind_; }

private:
    void Set(std::string text, Kind kind);

    std::string name_;
    std::optional<std::string> text_;
    Kind kind_ = Kind::Text;
    bool assigned_ = false;
};

/// Parameters by name. Names compare case-insensitively, as the screens' parameter names do.
class TParams {
public:
    TParams() = default;
    /// Text values by name: `TParams{{"P_CDEMPRESA", "01"}, {"P_T", "T"}}`.
    TParams(std::initializer_list<std::pair<std::string_view, std::string_view>> values);

    /// The parameter of that name, created unset when absent.
    TParam& ParamByName(std::string_view name);
    /// The parameter of that name, or nullptr.
    const TParam* FindParam(std::string_view name) const;
    TParam* FindParam(std::string_view name);
    /// Shorthand for ParamByName(name).SetAsString(value); returns *this for chaining.
    TParams& Set(std::string_view name, std::string_view value);

    /// Drops the parameters whose names are not in `keep` (kept ones hold their values).
    void Retain(const std::vector<std::string>& keep);
    int Count() const { return static_cast<int>(items_.size()); }
    const TParam& Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<TParam> items_;
};

} // namespace plat
