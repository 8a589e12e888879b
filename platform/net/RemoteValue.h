#pragma once
/// A value that travels in a remote call: an argument, a result or a by-reference value.

#include "platform/data/Value.h"

#include <string>
#include <variant>

namespace plat {

/// Empty, text, number, date or data packet. A packet holds the packet's JSON text (see
/// platform/data/Packet.h); it is decoded with DecodeDataPacket or LoadDataPacket by whoever needs
/// the rows, so a call never decodes a packet it only passes on.
class TRemoteValue {
public:
    enum class Kind { Empty, Text, Number, Date, Packet };

    /// The empty value.
    TRemoteValue() = default;
    static TRemoteValue FromText(std::string text);
    static TRemoteValue FromNumber(double number);
    static TRemoteValue FromDate(TDateTime date);
    /// A data packet or change packet given as its JSON text (a JSON object).
    static TRemoteValue FromPacket(std::string json);
    /// A packet this process's packet writer has just produced: well formed by construction,
    /// so sending it checks only that its texts are UTF-8, not its whole structure again.
    static TRemoteValue FromWrittenPacket(std::string json);
    /// Null, text, number and date-time values map to empty, text, number and date.
    static TRemoteValue FromValue(const TValue& value);

    Kind GetKind() const { return static_cast<Kind>(v_.index()); }
    bool IsEmpty() const { return GetKind() == Kind::Empty; }
    bool IsText() const { return GetKind() == Kind::Text; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    bool IsDate() const { return GetKind() == Kind::Date; }
    bool IsPacket() const { return GetKind() == Kind::Packet; }

    /// Typed accessors. The wrong kind is a reply the caller did not expect from the server:
    /// EOperatorError naming the expected and the received kind.
    const std::string& Text() const;
    double Number() const;
    TDateTime Date() const;
    /// The packet's JSON text.
    const std::string& Packet() const;
    /// True for a packet made by FromWrittenPacket.
    bool IsWrittenPacket() const;

    /// The value as a plain TValue (empty is Null); a packet throws EOperatorError.
    TValue ToValue() const;

    /// Portuguese name of a kind, for messages ("vazio", "texto", "número", "data", "pacote").
    static const char* KindName(Kind kind);

    friend bool operator==(const TRemoteValue& a, const TRemoteValue& b) = default;

private:
    struct TPacketText {
        std::string Json;
        bool Written = false;
        friend bool operator==(const TPacketText& a, const TPacketText& b) {
            return a.Json == b.Json;
        }
    };
    std::variant<std::monostate, std::string, double, TDateTime, TPacketText> v_;
};

} // namespace plat
