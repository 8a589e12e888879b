/*
 * Turns datasets and packet structures into JSON text and reads that text back. Encoders write the
 * field definitions first, then the rows or changes through one shared row writer, so the forms
 * agree on how a value looks. Decoders run inside Parse, which checks the whole text and then
 * lends the root object to a body that reads the fields before the rows, because a value is read
 * by its field's type. Text that breaks the format ends as EOperatorError, raised by Malformed or
 * converted from a simdjson exception.
 */
#include "platform/data/Packet.h"

#include "platform/data/Format.h"
#include "platform/data/JsonCheck.h"
#include "platform/data/JsonWriter.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace plat {
namespace {

namespace od = simdjson::ondemand;

/// The compact packet's value for "the same as in the row above".
constexpr std::string_view kRepeatValue = "{\"repeat\":true}";

const char* TypeName(TFieldType t) {
    switch (t) {
    case TFieldType::String:
        return "string";
    case TFieldType::Integer:
        return "integer";
    case TFieldType::Float:
        return "float";
    case TFieldType::DateTime:
        return "datetime";
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // when a new type is left out above.
    return "string";
}

// Optional members are left out when they hold the ordinary value; ParseFields then keeps
// TFieldDef's own default for them.
void WriteFields(TJsonWriter& w, const std::vector<TFieldDef>& fields) {
    w.Raw("\"fields\":[");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields[i];
        if (i)
            w.Char(',');
        w.Raw("{\"name\":");
        w.String(f.Name);
        w.Raw(",\"type\":\"");
        w.Raw(TypeName(f.DataType));
        w.Char('"');
        // A size is written for strings only, and zero means unbounded, so it is left out rather
        // than sent as 0.
        if (f.DataType == TFieldType::String && f.Size > 0) {
            w.Raw(",\"size\":");
            w.Integer(f.Size);
        }
        if (!f.DisplayLabel.empty()) {
            w.Raw(",\"label\":");
            w.String(f.DisplayLabel);
        }
        if (!f.Visible)
            w.Raw(",\"hidden\":true");
        if (!f.DisplayFormat.empty()) {
            w.Raw(",\"format\":");
            w.String(f.DisplayFormat);
        }
        w.Char('}');
    }
    w.Char(']');
}

/// `above`: the row written before, whose long texts a compact row refers to; none for plain.
void WriteRow(TJsonWriter& w, const std::vector<TValue>& row,
              const std::vector<TValue>* above = nullptr) {
    w.Char('[');
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            w.Char(',');
        // The reference takes 15 bytes, while a 16-byte text takes at least 18 with its quotes, so
        // it already pays. The row above is indexed without a check and must have at least as many
        // values as this one.
        if (above && row[i].IsText() && row[i].TextView().size() >= kRepeatFrom &&
            (*above)[i].IsText() && (*above)[i].TextView() == row[i].TextView()) {
            w.Raw(kRepeatValue);
        } else {
            w.Value(row[i]);
        }
    }
    w.Char(']');
}

const char* OpName(TChange::Op op) {
    switch (op) {
    case TChange::Op::Insert:
        return "insert";
    case TChange::Op::Update:
        return "update";
    case TChange::Op::Delete:
        return "delete";
    }
    return "insert";
}

// A null row leaves its member out of the change. No row above is passed to WriteRow, so change
// packets stay in the plain form, the only one DecodeChangePacket accepts.
void WriteChange(TJsonWriter& w, TChange::Op op, const std::vector<TValue>* orig,
                 const std::vector<TValue>* cur) {
    w.Raw("{\"op\":\"");
    w.Raw(OpName(op));
    w.Char('"');
    if (orig) {
        w.Raw(",\"old\":");
        WriteRow(w, *orig);
    }
    if (cur) {
        w.Raw(",\"new\":");
        WriteRow(w, *cur);
    }
    w.Char('}');
}

// Being noreturn lets ParseType end in a call to it without a return value.
[[noreturn]] void Malformed(const std::string& why) {
    throw EOperatorError("Pacote de dados inválido: " + why + ".");
}

TFieldType ParseType(std::string_view t) {
    if (t == "string")
        return TFieldType::String;
    if (t == "integer")
        return TFieldType::Integer;
    if (t == "float")
        return TFieldType::Float;
    if (t == "datetime")
        return TFieldType::DateTime;
    Malformed("tipo de campo desconhecido '" + Shown(t) + "'");
}

/// A field name as SameFieldName compares it, for looking up the names already read.
std::string FoldedName(std::string_view name) {
    // Folds ASCII letters only: Cod and COD give the same key, while the bytes of accented letters
    // stay as they are and still tell names apart.
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

std::vector<TFieldDef> ParseFields(od::array arr) {
    std::vector<TFieldDef> fields;
    // A name given twice would be one field to a reader that takes the first and another to one
    // that takes the last: the packet has no single meaning, so it is refused.
    std::unordered_set<std::string> names;
    for (auto item : arr) {
        od::object o = item.get_object();
        TFieldDef def;
        bool hasName = false, hasType = false;
        for (auto member : o) {
            // Members may come in any order, and an unknown key matches no branch, so its value is
            // skipped.
            std::string_view key = member.unescaped_key();
            od::value v = member.value();
            if (key == "name") {
                // Copied because the view points into the parser's buffer, which is gone once
                // Parse returns.
                def.Name = std::string(std::string_view(v.get_string()));
                hasName = true;
            } else if (key == "type") {
                def.DataType = ParseType(v.get_string());
                hasType = true;
            } else if (key == "size") {
                const int64_t size = v.get_int64();
                // Checked while still 64 bits wide: 4294967298 narrowed to a 32-bit int first
                // would become 2 and pass.
                if (size < 0 || size > 1000000)
                    Malformed("tamanho de campo inválido");
                def.Size = static_cast<int>(size);
            } else if (key == "label") {
                def.DisplayLabel = std::string(std::string_view(v.get_string()));
            } else if (key == "hidden") {
                def.Visible = !bool(v.get_bool());
            } else if (key == "format") {
                def.DisplayFormat = std::string(std::string_view(v.get_string()));
            }
        }
        // Judged only after the whole object is read, since the name and type may be its last
        // members.
        if (!hasName || !hasType || def.Name.empty())
            Malformed("campo sem nome ou sem tipo");
        // The insert fails when the folded name is already there, so the check and the recording
        // are one step.
        if (!names.insert(FoldedName(def.Name)).second)
            Malformed("campo " + Shown(def.Name) + " repetido");
        fields.push_back(std::move(def));
    }
    return fields;
}

/// `above`: the same field's value in the row above, which a compact row may repeat; none where
/// there is no row above or the packet is a change packet.
TValue ParseValue(od::value v, const TFieldDef& def, const TValue* above) {
    // Null is accepted for a field of any type and comes before the type switch, whose readers
    // would refuse it.
    if (v.is_null())
        return TValue();
    // No field type is written as an object, so an object can only be the repeat form; one without
    // a true "repeat" member is refused, as is a repeat with no row above.
    if (const od::json_type type = v.type(); type == od::json_type::object) {
        bool repeat = false;
        od::object o = v.get_object();
        for (auto member : o)
            if (std::string_view(member.unescaped_key()) == "repeat")
                repeat = bool(member.value().get_bool());
        if (!repeat || !above)
            Malformed("valor repetido sem registro anterior no campo " + Shown(def.Name));
        // The row above holds values already resolved, so in a run of repeats each one needs to
        // look back a single row. A long text is shared by the copy, not duplicated.
        return *above;
    }
    switch (def.DataType) {
    case TFieldType::String:
        return TValue(std::string_view(v.get_string()));
    // TValue has one numeric kind, so both types are read as a double: 5 and 5.0 give equal
    // values.
    case TFieldType::Integer:
    case TFieldType::Float: {
        const double d = v.get_double();
        return TValue(d);
    }
    case TFieldType::DateTime: {
        TDateTime d;
        std::string_view s = v.get_string();
        if (!TryIsoToDateTime(s, d))
            Malformed("data inválida '" + Shown(s) + "' no campo " + Shown(def.Name));
        return TValue(d);
    }
    }
    return TValue();
}

// The result has exactly one value per field. That also makes it fit to be the next row's above,
// which is indexed by the same positions without a check.
std::vector<TValue> ParseRow(od::array arr, const std::vector<TFieldDef>& fields,
                             const std::vector<TValue>* above = nullptr) {
    std::vector<TValue> row;
    row.reserve(fields.size());
    for (auto item : arr) {
        // Tested before the value is parsed: with two fields, a third value is refused here
        // instead of indexing fields[2].
        if (row.size() >= fields.size())
            Malformed("registro com valores demais");
        // row.size() is the position of the value being read, because the arguments are evaluated
        // before push_back adds it.
        row.push_back(
            ParseValue(item.value(), fields[row.size()], above ? &(*above)[row.size()] : nullptr));
    }
    if (row.size() != fields.size())
        Malformed("registro com valores de menos");
    return row;
}

// The parser and any padded copy live only while body runs, so body must copy whatever text it
// wants to keep.
template <class F> void Parse(std::string_view json, std::size_t capacity, F&& body) {
    // The on-demand parser validates only the parts it visits, so an error in a skipped member
    // would go unnoticed without this pass over the whole text.
    const bool valid = IsValidJson(json, capacity);
    // A client thread decodes packets without the server's release after each message.
    ReleaseJsonCheckMemory();
    if (!valid)
        Malformed("o texto não é JSON válido");
    try {
        // The parser reads past the text's end: a copy gives it that room unless it is there.
        simdjson::padded_string padded;
        // A capacity of 0, the default, always leads to the copy; a 1000-byte text is read in
        // place only if the buffer has 1000 bytes plus the padding.
        if (capacity < json.size() + simdjson::SIMDJSON_PADDING) {
            padded = simdjson::padded_string(json);
            json = std::string_view(padded.data(), padded.size());
            capacity = json.size() + simdjson::SIMDJSON_PADDING;
        }
        od::parser parser;
        od::document doc = parser.iterate(json.data(), json.size(), capacity);
        od::object root = doc.get_object();
        body(root);
    } catch (const simdjson::simdjson_error& e) {
        // Covers wrong value types too, since the simdjson conversions throw in body. An
        // EOperatorError from body is not caught here and passes through unchanged.
        Malformed(e.what());
    }
}

} // namespace

// The size is tested after each row, so the text can pass the limit by the one row that crossed
// it; the rows after that return at once.
std::optional<std::string> EncodeDataPacket(const TDataSet& ds, TPacketForm form,
                                            std::size_t limit) {
    std::string out;
    // A guess of 12 bytes per value plus 256 for the fields: 1000 records of 10 fields reserve
    // 120256 bytes. Capping it at limit avoids reserving more than may be returned.
    out.reserve(std::min<std::size_t>(
        static_cast<std::size_t>(ds.RecordCount()) * ds.FieldCount() * 12 + 256, limit));
    TJsonWriter w(out);
    w.Char('{');
    WriteFields(w, ds.FieldDefs());
    w.Raw(",\"rows\":[");
    // Serves two ends: null means no row is written yet, so no comma is due, and otherwise it is
    // what a compact row refers to.
    const std::vector<TValue>* above = nullptr;
    bool passed = out.size() > limit;
    ds.ForEachRecord([&](const std::vector<TValue>& row) {
        if (passed)
            return;
        if (above)
            w.Char(',');
        WriteRow(w, row, form == TPacketForm::Compact ? above : nullptr);
        // Kept after the callback returns, so the dataset must pass rows that stay alive until the
        // next call.
        above = &row;
        passed = out.size() > limit;
    });
    w.Raw("]}");
    // Tested again because the closing adds two bytes: with a limit of 100, rows ending at 99 pass
    // the test above but make 101.
    if (passed || out.size() > limit)
        return std::nullopt;
    return out;
}

std::string EncodeDataPacket(const TDataSet& ds, TPacketForm form) {
    // No string can grow past this limit, so the optional holds a value and may be dereferenced.
    return *EncodeDataPacket(ds, form, std::numeric_limits<std::size_t>::max());
}

std::string EncodeDataPacket(const TDataPacket& p) {
    std::string out;
    TJsonWriter w(out);
    w.Char('{');
    WriteFields(w, p.Fields);
    w.Raw(",\"rows\":[");
    for (std::size_t i = 0; i < p.Rows.size(); ++i) {
        if (i)
            w.Char(',');
        WriteRow(w, p.Rows[i]);
    }
    w.Raw("]}");
    return out;
}

std::string EncodeChangePacket(const TDataSet& ds) {
    std::string out;
    out.reserve(static_cast<std::size_t>(ds.ChangeCount()) * ds.FieldCount() * 12 + 256);
    TJsonWriter w(out);
    w.Char('{');
    WriteFields(w, ds.FieldDefs());
    w.Raw(",\"changes\":[");
    // ForEachChange passes no index, so this flag decides where a comma goes.
    bool first = true;
    ds.ForEachChange(
        [&](TChange::Op op, const std::vector<TValue>* orig, const std::vector<TValue>* cur) {
            if (!first)
                w.Char(',');
            first = false;
            WriteChange(w, op, orig, cur);
        });
    w.Raw("]}");
    return out;
}

std::string EncodeChangePacket(const TChangePacket& p) {
    std::string out;
    TJsonWriter w(out);
    w.Char('{');
    WriteFields(w, p.Fields);
    w.Raw(",\"changes\":[");
    for (std::size_t i = 0; i < p.Changes.size(); ++i) {
        if (i)
            w.Char(',');
        const TChange& c = p.Changes[i];
        // Passes only the rows the operation calls for, whatever else the change holds, because
        // the decoder refuses an insert with "old" or a delete with "new".
        WriteChange(w, c.Operation, c.Operation == TChange::Op::Insert ? nullptr : &c.Original,
                    c.Operation == TChange::Op::Delete ? nullptr : &c.Current);
    }
    w.Raw("]}");
    return out;
}

std::size_t PacketPadding() {
    return simdjson::SIMDJSON_PADDING;
}

TDataPacket DecodeDataPacket(std::string_view json, std::size_t capacity) {
    TDataPacket p;
    Parse(json, capacity, [&](od::object& root) {
        bool hasFields = false, hasRows = false;
        // Fields come first in what we write; read them first in any case.
        {
            // The unordered search finds "fields" even when it follows "rows". A missing member
            // comes back as an error code, which leaves room for the Portuguese message below.
            auto f = root.find_field_unordered("fields");
            if (f.error() == simdjson::SUCCESS) {
                p.Fields = ParseFields(f.get_array());
                hasFields = true;
            }
        }
        if (!hasFields)
            Malformed("sem definição de campos");
        auto r = root.find_field_unordered("rows");
        if (r.error() == simdjson::SUCCESS) {
            // The pointer to the last row is used only inside ParseRow, which has returned before
            // push_back can move the rows elsewhere.
            for (auto row : r.get_array())
                p.Rows.push_back(
                    ParseRow(row.get_array(), p.Fields, p.Rows.empty() ? nullptr : &p.Rows.back()));
            hasRows = true;
        }
        if (!hasRows)
            Malformed("sem registros (\"rows\")");
    });
    return p;
}

TChangePacket DecodeChangePacket(std::string_view json) {
    TChangePacket p;
    // A capacity of 0 is passed, so the text is copied to get its padding.
    Parse(json, 0, [&](od::object& root) {
        auto f = root.find_field_unordered("fields");
        if (f.error() != simdjson::SUCCESS)
            Malformed("sem definição de campos");
        p.Fields = ParseFields(f.get_array());
        auto c = root.find_field_unordered("changes");
        if (c.error() != simdjson::SUCCESS)
            Malformed("sem alterações (\"changes\")");
        for (auto item : c.get_array()) {
            od::object o = item.get_object();
            // Insert is only a starting value; hasOp tells whether the packet named an operation.
            TChange change{TChange::Op::Insert, {}, {}};
            bool hasOp = false, hasOld = false, hasNew = false;
            for (auto member : o) {
                std::string_view key = member.unescaped_key();
                if (key == "op") {
                    std::string_view op = member.value().get_string();
                    if (op == "insert")
                        change.Operation = TChange::Op::Insert;
                    else if (op == "update")
                        change.Operation = TChange::Op::Update;
                    else if (op == "delete")
                        change.Operation = TChange::Op::Delete;
                    else
                        Malformed("operação desconhecida '" + Shown(op) + "'");
                    hasOp = true;
                } else if (key == "old") {
                    change.Original = ParseRow(member.value().get_array(), p.Fields);
                    hasOld = true;
                } else if (key == "new") {
                    change.Current = ParseRow(member.value().get_array(), p.Fields);
                    hasNew = true;
                }
            }
            // "op" may come after the rows, so the combination is judged once all members are
            // read. An update with only "new", for instance, is refused.
            const bool ok =
                hasOp && (change.Operation == TChange::Op::Insert   ? hasNew && !hasOld
                          : change.Operation == TChange::Op::Update ? hasNew && hasOld
                                                                    : hasOld && !hasNew);
            if (!ok)
                Malformed("alteração incompleta");
            p.Changes.push_back(std::move(change));
        }
    });
    return p;
}

bool IsChangePacket(std::string_view json) {
    // Text that is not JSON gives false here, where the decoders throw.
    const bool valid = IsValidJson(json);
    ReleaseJsonCheckMemory();
    if (!valid)
        return false;
    bool result = false;
    try {
        simdjson::padded_string padded(json);
        od::parser parser;
        od::document doc = parser.iterate(padded);
        od::object root = doc.get_object();
        // Looks only for a member of the root object and does not check its content, so true does
        // not mean that DecodeChangePacket will accept the text.
        result = root.find_field_unordered("changes").error() == simdjson::SUCCESS;
    } catch (const simdjson::simdjson_error&) {
        result = false;
    }
    return result;
}

void LoadDataPacket(TDataSet& ds, std::string_view json, std::size_t capacity) {
    // Decoding is complete before ds is touched, so an exception from it leaves the dataset as it
    // was.
    TDataPacket p = DecodeDataPacket(json, capacity);
    ds.LoadRecords(p.Fields, std::move(p.Rows));
}

} // namespace plat
