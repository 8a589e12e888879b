/*
 * Builds a packet's JSON in one growing string: the constructor writes the head, Row appends a row
 * of values converted by AsFieldType, and Finish closes the text and moves it out, so it is called
 * once and last.
 */
#include "appserver/detail/PacketWriter.h"

#include "platform/data/Format.h"
#include "platform/data/JsonWriter.h"
#include "platform/data/Packet.h"

namespace zep::server::detail {

using plat::TFieldType;
using plat::TValue;

TValue AsFieldType(const TValue& v, TFieldType type) {
    if (v.IsNull())
        return v;
    switch (type) {
    case TFieldType::String:
        return v.IsText() ? v : TValue(plat::ValueToText(v));
    case TFieldType::DateTime:
        return TDatabase::DateOf(v);
    case TFieldType::Float:
    case TFieldType::Integer:
        // "12.5" gives 12.5; a text with no leading number, the empty one included, makes
        // std::stod throw.
        if (v.IsText())
            return TValue(std::stod(v.Text()));
        return v.IsDateTime() ? TValue(v.DateTime().Days()) : v;
    }
    return v;
}

TPacketWriter::TPacketWriter(std::vector<plat::TFieldDef> fields) : fields_(std::move(fields)) {
    // The field list is what EncodeDataPacket writes for an empty packet, without its rows.
    out_ = plat::EncodeDataPacket(plat::TDataPacket{fields_, {}});
    // The cut falls just after the bracket, 8 characters on, and relies on rows being the packet's
    // last member.
    const auto rows = out_.rfind("\"rows\":[");
    out_.resize(rows + 8);
}

void TPacketWriter::Row(const TRow& values) {
    plat::TJsonWriter w(out_);
    if (rows_++)
        w.Char(',');
    w.Char('[');
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i)
            w.Char(',');
        // A row shorter than the field list is filled up with nulls.
        w.Value(i < values.size() ? AsFieldType(values[i], fields_[i].DataType) : TValue());
    }
    w.Char(']');
}

std::string TPacketWriter::Finish() {
    out_ += "]}";
    return std::move(out_);
}

} // namespace zep::server::detail
