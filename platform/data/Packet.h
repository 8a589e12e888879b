#pragma once
/// Data packets and change packets: how datasets travel between the screens and the server.
///
/// Both are JSON text in UTF-8.
///
/// Data packet:
///
///     {"fields":[{"name":"CDEMPRESA","type":"string","size":2}, ...],
///      "rows":[["01", 1.5, "2026-03-15T00:00:00", null], ...]}
///
/// Change packet (the change log of a dataset):
///
///     {"fields":[...],
///      "changes":[{"op":"insert","new":[...]},
///                 {"op":"update","old":[...],"new":[...]},
///                 {"op":"delete","old":[...]}]}
///
/// A field is {"name": text, "type": "string" | "integer" | "float" | "datetime", "size": n}
/// where "size" (characters, strings only) may be left out for an unbounded text. Optional
/// members "label", "hidden" (true), "format" carry the display label, visibility and display
/// format. A row holds one value per field, in the fields' order: null for an empty value, a JSON
/// string for texts, a JSON number for numbers, and for date-times the ISO-8601 text
/// "yyyy-mm-ddThh:nn:ss" (".zzz" added when there are milliseconds). Numbers must be finite.
/// Unknown members are ignored. Field names are matched ignoring case (SameFieldName), so a name
/// given twice in any case is refused: a packet has one meaning for every reader. A malformed
/// packet, or a text that is not JSON at all, is refused with EOperatorError.
///
/// Compact data packet: the same, except that a row value may be {"repeat":true}, the value of
/// the same field in the row above (never in the first row, never in a change packet). The
/// writer uses it for a text longer than kRepeatFrom bytes equal to the one above, so a long
/// text that every row of a batch carries travels once. Decoders read both forms; a writer
/// sends the compact form only when the plain one would not fit a message, so a peer that reads
/// only the plain form still gets every packet it could take before.

#include "platform/data/DataSet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// A data packet decoded into plain values.
struct TDataPacket {
    std::vector<TFieldDef> Fields;
    std::vector<std::vector<TValue>> Rows;
};

/// A change packet decoded into plain values.
struct TChangePacket {
    std::vector<TFieldDef> Fields;
    std::vector<TChange> Changes;
};

/// How a data packet is written: plain, or compact (repeated long texts referenced).
enum class TPacketForm { Plain, Compact };
/// A repeated text shorter than this is written again: the reference is not shorter.
inline constexpr std::size_t kRepeatFrom = 16;

/// The posted records of a dataset as a data packet.
std::string EncodeDataPacket(const TDataSet& ds, TPacketForm form = TPacketForm::Plain);
/// The same, or nullopt once the packet would pass `limit` bytes: the writing stops there, so
/// a packet too large for a message is never held whole.
std::optional<std::string> EncodeDataPacket(const TDataSet& ds, TPacketForm form,
                                            std::size_t limit);
std::string EncodeDataPacket(const TDataPacket& p);
/// The change log of a dataset as a change packet.
std::string EncodeChangePacket(const TDataSet& ds);
std::string EncodeChangePacket(const TChangePacket& p);

/// `capacity`: the bytes readable from json.data(); when it leaves the parser's padding past the
/// text (PacketPadding), the text is read where it is instead of being copied first.
TDataPacket DecodeDataPacket(std::string_view json, std::size_t capacity = 0);
/// The room a packet text needs past its end to be read without a copy.
std::size_t PacketPadding();
TChangePacket DecodeChangePacket(std::string_view json);
/// True when the text holds a change packet (a "changes" member) rather than a data packet.
bool IsChangePacket(std::string_view json);

/// Replaces the dataset's content with a data packet (TDataSet::LoadRecords). A malformed packet
/// throws and leaves the dataset untouched.
void LoadDataPacket(TDataSet& ds, std::string_view json, std::size_t capacity = 0);

} // namespace plat
