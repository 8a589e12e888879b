/*
 * Builds tagged values for remote calls and reads them back under a strict kind check. The
 * factories store one alternative of a variant, whose position is the kind, and the typed
 * accessors compare that kind before they read. A mismatch is raised as an operator error; nothing
 * is converted between kinds.
 */
#include "platform/net/RemoteValue.h"

namespace plat {
namespace {

[[noreturn]] void WrongKind(TRemoteValue::Kind expected, TRemoteValue::Kind got) {
    throw EOperatorError(std::string("Resposta inesperada do servidor de aplicação: esperado ") +
                         TRemoteValue::KindName(expected) + ", recebido " +
                         TRemoteValue::KindName(got) + ".");
}

} // namespace

// The type assigned selects the alternative: a string lands at index 1, which GetKind() reads as
// Kind::Text. The variant and the enumeration must therefore keep the same order.
TRemoteValue TRemoteValue::FromText(std::string text) {
    TRemoteValue v;
    v.v_ = std::move(text);
    return v;
}

TRemoteValue TRemoteValue::FromNumber(double number) {
    TRemoteValue v;
    v.v_ = number;
    return v;
}

TRemoteValue TRemoteValue::FromDate(TDateTime date) {
    TRemoteValue v;
    v.v_ = date;
    return v;
}

TRemoteValue TRemoteValue::FromPacket(std::string json) {
    TRemoteValue v;
    // The wrapper keeps JSON apart from plain text; a bare string here would become Kind::Text.
    v.v_ = TPacketText{std::move(json)};
    return v;
}

TRemoteValue TRemoteValue::FromWrittenPacket(std::string json) {
    TRemoteValue v;
    // The mark takes no part in equality: the same JSON given to FromPacket compares equal.
    v.v_ = TPacketText{std::move(json), true};
    return v;
}

TRemoteValue TRemoteValue::FromValue(const TValue& value) {
    switch (value.kind()) {
    case TValue::Kind::Null:
        return {};
    case TValue::Kind::Text:
        return FromText(value.Text());
    case TValue::Kind::Float:
        return FromNumber(value.Float());
    case TValue::Kind::DateTime:
        return FromDate(value.DateTime());
    }
    return {};
}

const std::string& TRemoteValue::Text() const {
    if (!IsText())
        WrongKind(Kind::Text, GetKind());
    return std::get<std::string>(v_);
}

// Text "12" is not parsed: it throws with "esperado número, recebido texto".
double TRemoteValue::Number() const {
    if (!IsNumber())
        WrongKind(Kind::Number, GetKind());
    return std::get<double>(v_);
}

TDateTime TRemoteValue::Date() const {
    if (!IsDate())
        WrongKind(Kind::Date, GetKind());
    return std::get<TDateTime>(v_);
}

const std::string& TRemoteValue::Packet() const {
    if (!IsPacket())
        WrongKind(Kind::Packet, GetKind());
    return std::get<TPacketText>(v_).Json;
}

bool TRemoteValue::IsWrittenPacket() const {
    // The kind is tested first, so other kinds give false instead of making std::get throw.
    return IsPacket() && std::get<TPacketText>(v_).Written;
}

TValue TRemoteValue::ToValue() const {
    switch (GetKind()) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return TValue(Text());
    case Kind::Number:
        return TValue(Number());
    case Kind::Date:
        return TValue(Date());
    case Kind::Packet:
        // Leaves the switch for the throw below, since a TValue is not built from a packet.
        break;
    }
    throw EOperatorError(
        "Resposta inesperada do servidor de aplicação: pacote de dados onde se esperava um valor.");
}

const char* TRemoteValue::KindName(Kind kind) {
    switch (kind) {
    case Kind::Empty:
        return "vazio";
    case Kind::Text:
        return "texto";
    case Kind::Number:
        return "número";
    case Kind::Date:
        return "data";
    case Kind::Packet:
        return "pacote de dados";
    }
    return "?";
}

} // namespace plat
