#pragma once
/// Field definitions and the fields of a dataset.

#include "platform/data/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {

class TDataSet;

enum class TFieldType { String, Integer, Float, DateTime };

/// The declared shape of one field: what a packet, a query result or CreateDataSet builds from.
struct TFieldDef {
    TFieldDef() = default;
    /// The usual declaration: name, type, size, then optionally label, visibility and format.
    TFieldDef(std::string name, TFieldType type = TFieldType::String, int size = 0,
              std::string label = {}, bool visible = true, std::string format = {})
        : Name(std::move(name)), DataType(type), Size(size), DisplayLabel(std::move(label)),
          Visible(visible), DisplayFormat(std::move(format)) {}

    std::string Name;
    TFieldType DataType = TFieldType::String;
    /// Maximum length in characters for String fields; 0 means unbounded.
    int Size = 0;
    std::string DisplayLabel; ///< empty: the field's name is its label
    bool Visible = true;
    std::string DisplayFormat; ///< number picture such as "#,##0.00"
    std::string EditMask;
    int DisplayWidth = 0;
};

/// Field names are one name whatever the case of their ASCII letters: in a dataset, in a packet
/// and in a table's layout alike, so that no two readers of a packet take different fields.
bool SameFieldName(std::string_view a, std::string_view b);

/// One column of a dataset, reading and writing the dataset's current record.
///
/// Setting a value requires the dataset to be in edit or insert state (EDatabaseMisuse otherwise)
/// and refreshes only the controls bound to this field.
class TField {
public:
    TField(TDataSet& owner, TFieldDef def, int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Index() const { return index_; }
    TDataSet& DataSet() const { return owner_; }
    const TFieldDef& Def() const { return def_; }

    const std::string& DisplayLabel() const {
        return def_.DisplayLabel.empty() ? def_.Name : def_.DisplayLabel;
    }
    void SetDisplayLabel(std::string s) { def_.DisplayLabel = std::move(s); }
    bool Visible() const { return def_.Visible; }
    void SetVisible(bool v) { def_.Visible = v; }
    const std::string& DisplayFormat() const { return def_.DisplayFormat; }
    void SetDisplayFormat(std::string f);
    const std::string& EditMask() const { return def_.EditMask; }
    void SetEditMask(std::string m) { def_.EditMask = std::move(m); }
    int DisplayWidth() const { return def_.DisplayWidth; }

    /// The current record's value (Null when the dataset has no current record).
    const TValue& Value() const;
    /// Stores a value of the field's type; a text is converted as SetAsString converts it.
    void SetValue(const TValue& v);
    /// The value this field had before the current edit: the stored record's value in edit state,
    /// Null in insert state, the current value in browse state.
    TValue OldValue() const;

    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(TValue()); }

    /// Text of the value: the text itself, the plain text of a number, dd/mm/yyyy[ hh:nn:ss];
    /// empty for Null.
    std::string AsString() const;
    /// Stores a text: kept as is for String fields (refused if longer than Size), read as a
    /// plain number or date for other types; an empty text stores Null.
    void SetAsString(std::string_view s);
    double AsFloat() const; ///< Null reads as 0
    void SetAsFloat(double d);
    int AsInteger() const;
    void SetAsInteger(int i) { SetAsFloat(i); }
    TDateTime AsDateTime() const; ///< Null reads as the zero date
    void SetAsDateTime(TDateTime d);
    /// True for Null and for the zero date: both count as "no date" wherever a date is tested.
    bool IsZeroDate() const { return AsDateTime().IsZero(); }

    /// Display text (OnGetText with displayText = true, or the display format).
    std::string DisplayText() const;
    /// Edit text (OnGetText with displayText = false, or the plain text).
    std::string Text() const;
    /// Stores a text typed or chosen by the operator: OnSetText when assigned, else SetAsString.
    void SetText(std::string_view s);

    /// Code-to-text handler: fills text; displayText tells display from editing.
    std::function<void(TField& sender, std::string& text, bool displayText)> OnGetText;
    /// Text-to-code handler.
    std::function<void(TField& sender, const std::string& text)> OnSetText;
    /// Runs after the field's value changed.
    std::function<void(TField& sender)> OnChange;

private:
    std::string DefaultText(bool display) const;

    TDataSet& owner_;
    TFieldDef def_;
    int index_;
};

/// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view s);
/// Case folding for comparisons: ASCII and the accented Latin letters.
std::string Utf8Lower(std::string_view s);

} // namespace plat
