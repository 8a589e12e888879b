/*
 * Sends values through an in-process transport to a test handler's Echo method and compares what
 * comes back, so both encoding directions are exercised without a TCP port. One parameterized
 * suite covers values that must survive the trip, another covers values the sender must refuse.
 * Each test builds its own handler and transport, then connects, opens the module and calls, in
 * that order. Plain tests check packet text and conversions between kinds.
 */
#include "platform/net/RemoteValue.h"

#include "platform/data/Packet.h"
#include "platform/net/InProcessTransport.h"
#include "tests/platform/net/TestHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plat {
namespace {

// Name becomes the suffix of the generated test name, so it must be unique within the suite and
// hold only characters GoogleTest accepts there.
struct Case {
    const char* Name;
    TRemoteValue Value;
};

class RemoteValueTrip : public ::testing::TestWithParam<Case> {};

// Every kind must come back as the same kind with the same value: a date must not come back as
// text, a number must not lose digits, a text must keep its accents and escapes.
TEST_P(RemoteValueTrip, EchoReturnsTheSameKindAndValue) {
    test::TTestHandler handler;
    TInProcessTransport t(handler);
    t.Connect();
    t.OpenModule("tok-ana", test::kModule);
    const TRemoteValue& sent = GetParam().Value;
    const TCallReply reply = t.Call("tok-ana", {"Echo", {sent}, {}});
    // Checked apart from the value, so a changed kind shows up as its own failure.
    EXPECT_EQ(reply.Value.GetKind(), sent.GetKind());
    EXPECT_EQ(reply.Value, sent);
}

// The numbers sit where digits get lost: 0.1 has no exact binary form, 1.7976931348623157e308 is
// the largest finite double and 5e-324 the smallest positive one. The text mixes accents, quotes,
// a backslash and control characters, which JSON must escape. The 7 ms date would return as 700 ms
// if its fraction lost the leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RemoteValueTrip,
    ::testing::Values(
        Case{"Empty", TRemoteValue()}, Case{"EmptyText", TRemoteValue::FromText("")},
        Case{"Accents", TRemoteValue::FromText("Transferência contábil \"09\"\\\n\t\x01")},
        Case{"Tenth", TRemoteValue::FromNumber(0.1)},
        Case{"NegativeZero", TRemoteValue::FromNumber(-0.0)},
        Case{"Huge", TRemoteValue::FromNumber(1.7976931348623157e308)},
        Case{"Tiny", TRemoteValue::FromNumber(5e-324)},
        Case{"Date", TRemoteValue::FromDate(TDateTime::Encode(2026, 3, 15))},
        Case{"DateWithMs", TRemoteValue::FromDate(TDateTime::Encode(2024, 2, 29, 23, 59, 58, 7))},
        Case{"ZeroDate", TRemoteValue::FromDate(TDateTime())},
        Case{"Packet", TRemoteValue::FromPacket(
                           R"({"fields":[{"name":"CDEMPRESA","type":"string","size":2}],)"
                           R"("rows":[["01"],["02"]]})")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RemoteValue, PacketArrivesAsItsJsonTextAndDecodes) {
    test::TTestHandler handler;
    TInProcessTransport t(handler);
    t.Connect();
    t.OpenModule("tok-ana", test::kModule);
    const std::string json =
        R"({"fields":[{"name":"DTOPER","type":"datetime"},{"name":"VR","type":"float"}],)"
        R"("rows":[["2026-03-15T00:00:00",1.5]]})";
    const TCallReply reply = t.Call("tok-ana", {"Echo", {TRemoteValue::FromPacket(json)}, {}});
    ASSERT_TRUE(reply.Value.IsPacket());
    // Compared as text, so even reordered keys or changed spacing would fail.
    EXPECT_EQ(reply.Value.Packet(), json);
    const TDataPacket p = DecodeDataPacket(reply.Value.Packet());
    // Stops the test here on a wrong count, because the next lines index row 0.
    ASSERT_EQ(p.Rows.size(), 1u);
    // The cell travels as a JSON string; the field's datetime type is what turns it into a date.
    EXPECT_EQ(p.Rows[0][0], TValue(TDateTime::Encode(2026, 3, 15)));
    EXPECT_EQ(p.Rows[0][1], TValue(1.5));
}

TEST(RemoteValue, WrongKindNamesExpectedAndReceived) {
    const TRemoteValue text = TRemoteValue::FromText("01");
    try {
        (void)text.Number();
        FAIL() << "a text read as a number must throw";
    } catch (const EOperatorError& e) {
        EXPECT_STREQ(
            e.what(),
            "Resposta inesperada do servidor de aplicação: esperado número, recebido texto.");
    }
    // A packet does not convert to a plain value, even when its JSON parses.
    EXPECT_THROW((void)TRemoteValue::FromPacket("{}").ToValue(), EOperatorError);
    EXPECT_EQ(TRemoteValue::FromValue(TValue()).GetKind(), TRemoteValue::Kind::Empty);
    EXPECT_EQ(TRemoteValue::FromValue(TValue(2.5)).ToValue(), TValue(2.5));
}

struct Refusal {
    const char* Name;
    TRemoteValue Value;
    const char* Message;
};

class RemoteValueRefused : public ::testing::TestWithParam<Refusal> {};

// A value the wire cannot carry is refused before anything is sent, with a message for the
// operator, and the connection stays usable.
TEST_P(RemoteValueRefused, SenderRefusesAndConnectionSurvives) {
    test::TTestHandler handler;
    TInProcessTransport t(handler);
    t.Connect();
    t.OpenModule("tok-ana", test::kModule);
    try {
        // The refusal comes from the call: the parameter was already built without an exception
        // when the suite was set up.
        t.Call("tok-ana", {"Echo", {GetParam().Value}, {}});
        FAIL() << "value must be refused";
    } catch (const EOperatorError& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
    }
    EXPECT_TRUE(t.IsOpen());
    // Uses the same transport with no new Connect or OpenModule, so the earlier open must still
    // hold.
    EXPECT_EQ(t.Call("tok-ana", {"Echo", {TRemoteValue::FromText("ok")}, {}}).Value.Text(), "ok");
    // Two calls were made and one is recorded, the "ok" one; opening the module adds no entry.
    EXPECT_TRUE(handler.Methods().size() == 1u) << "the refused call must not reach the server";
}

// In the Latin-1 texts, byte EA announces a three-byte UTF-8 sequence but a plain "n" follows, so
// decoding must fail. "[1,2]" is valid JSON yet refused, since a packet must be an object.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteValueRefused,
    ::testing::Values(
        Refusal{"NaN", TRemoteValue::FromNumber(std::nan("")),
                "Valor numérico inválido (não finito) não pode ser enviado."},
        Refusal{"Infinity", TRemoteValue::FromNumber(std::numeric_limits<double>::infinity()),
                "Valor numérico inválido (não finito) não pode ser enviado."},
        Refusal{"Latin1Text", TRemoteValue::FromText("Transfer\xEAncia"),
                "Texto com codificação inválida (não UTF-8) não pode ser enviado."},
        Refusal{"BrokenPacket", TRemoteValue::FromPacket(R"({"fields":[)"),
                "Pacote de dados inválido não pode ser enviado."},
        Refusal{"ArrayAsPacket", TRemoteValue::FromPacket("[1,2]"),
                "Pacote de dados inválido não pode ser enviado."},
        // A written packet is trusted for its structure, never for its texts.
        Refusal{
            "WrittenPacketWithLatin1Text",
            TRemoteValue::FromWrittenPacket("{\"fields\":[],\"rows\":[[\"Transfer\xEAncia\"]]}"),
            "Pacote de dados inválido não pode ser enviado."}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace plat
