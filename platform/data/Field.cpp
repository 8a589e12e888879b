/*
 * Converts between the typed values of a dataset's current record and the texts, numbers and dates
 * that callers work with. A field holds no value itself: reads go through Value() to the owning
 * dataset, and the setters end in SetValue, which converts to the field's type before handing the
 * result back to the dataset. Operator texts go through SetText, where a handler can take over.
 * The UTF-8 helpers at the end count characters for the size limit and fold case.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/data/Format.h"

#include <cmath>

namespace plat {

bool SameFieldName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

TField::TField(TDataSet& owner, TFieldDef def, int index)
    : owner_(owner), def_(std::move(def)), index_(index) {}

void TField::SetDisplayFormat(std::string f) {
    def_.DisplayFormat = std::move(f);
    owner_.DataChanged(this);
}

const TValue& TField::Value() const {
    return owner_.CurrentValue(index_);
}

namespace {

[[noreturn]] void WrongType(const TField& f, const char* what) {
    throw EDatabaseMisuse("O campo " + f.FieldName() + " não aceita " + what + ".");
}

} // namespace

void TField::SetValue(const TValue& v) {
    // Starts as Null and stays so for an empty text, so every field type stores an empty text and
    // Null alike.
    TValue stored;
    switch (def_.DataType) {
    case TFieldType::String:
        if (v.IsText()) {
            if (def_.Size > 0 && Utf8Length(v.TextView()) > static_cast<std::size_t>(def_.Size))
                throw EOperatorError("O texto \"" + Shown(v.TextView()) +
                                     "\" excede o tamanho do campo " + def_.Name + " (" +
                                     std::to_string(def_.Size) + " caracteres).");
            if (!v.TextView().empty())
                stored = v;
        } else if (!v.IsNull()) {
            // The text form goes through the size check too: 1.5 becomes "1,5" and is refused by a
            // field of Size 2. The second call sees a text, so the recursion stops there.
            return SetValue(TValue(ValueToText(v)));
        }
        break;
    case TFieldType::Integer:
    case TFieldType::Float:
        if (v.IsText()) {
            if (!v.TextView().empty())
                stored = TValue(TextToFloat(v.TextView()));
        } else if (v.IsFloat()) {
            stored = v;
        } else if (v.IsDateTime()) {
            WrongType(*this, "uma data");
        }
        // Tested after conversion, so the text "1,5" and the number 1.5 are refused alike, while
        // Null passes.
        if (def_.DataType == TFieldType::Integer && stored.IsFloat() &&
            stored.Float() != std::trunc(stored.Float()))
            WrongType(*this, "um número com decimais");
        break;
    case TFieldType::DateTime:
        if (v.IsText()) {
            if (!v.TextView().empty())
                stored = TValue(TextToDateTime(v.TextView()));
        } else if (v.IsFloat()) {
            stored = TValue(TDateTime(v.Float()));
        } else {
            stored = v;
        }
        break;
    }
    // Reached only when the conversion succeeded; a throw above leaves the record untouched.
    owner_.AssignFieldValue(index_, std::move(stored));
}

TValue TField::OldValue() const {
    const TValue* v = owner_.StoredValue(index_);
    return v ? *v : TValue();
}

std::string TField::AsString() const {
    return ValueToText(Value());
}

void TField::SetAsString(std::string_view s) {
    SetValue(TValue(s));
}

double TField::AsFloat() const {
    const TValue& v = Value();
    if (v.IsFloat())
        return v.Float();
    if (v.IsDateTime())
        return v.DateTime().Days();
    if (v.IsText())
        return TextToFloat(v.TextView());
    return 0.0;
}

void TField::SetAsFloat(double d) {
    SetValue(TValue(d));
}

int TField::AsInteger() const {
    // The cast drops the decimals without rounding: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(AsFloat());
}

TDateTime TField::AsDateTime() const {
    const TValue& v = Value();
    if (v.IsDateTime())
        return v.DateTime();
    if (v.IsFloat())
        return TDateTime(v.Float());
    if (v.IsText())
        return TextToDateTime(v.TextView());
    return TDateTime();
}

void TField::SetAsDateTime(TDateTime d) {
    SetValue(TValue(d));
}

std::string TField::DefaultText(bool display) const {
    const TValue& v = Value();
    if (v.IsNull())
        return {};
    // The picture applies to display only. Edit text must read back through TextToFloat, which
    // refuses a grouped number such as "1.234,50".
    if (display && v.IsFloat() && !def_.DisplayFormat.empty())
        return FormatFloat(def_.DisplayFormat, v.Float());
    return ValueToText(v);
}

std::string TField::DisplayText() const {
    std::string text = DefaultText(true);
    // The handler receives the default text already filled in, so one that changes nothing keeps
    // it.
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, true);
    return text;
}

std::string TField::Text() const {
    std::string text = DefaultText(false);
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, false);
    return text;
}

void TField::SetText(std::string_view s) {
    // An assigned handler replaces the default storing; the typed text reaches the record only if
    // the handler stores something itself.
    if (OnSetText)
        OnSetText(*this, std::string(s));
    else
        SetAsString(s);
}

std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted: "não" is four bytes but three
    // characters.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string Utf8Lower(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE (but not U+00D7, the multiplication sign) fold to U+00E0..U+00FE.
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // Both cases take two bytes, so the length never changes: "É" (C3 89) becomes "é" (C3
            // A9).
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

} // namespace plat
