/*
 * Checks that the typed server wrapper sends each call in the order the remote module reads it.
 * Each case pairs a lambda that makes one typed call with the method name, argument values and
 * by-reference positions expected in the request. The fixture puts the wrapper over a recording
 * transport, and a single test body runs the table and compares what was recorded. A separate test
 * goes the other way: it prepares a reply with a new by-reference value and checks that this value
 * reaches the caller's string.
 */
#include "server/TransferContabilServer.h"

#include "server/ServerContract.h"
#include "tests/server/RecordingModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using plat::TDateTime;
using plat::TRemoteValue;
using zep::TTransferContabilServer;

namespace {

// T, D and E keep the table rows short while still giving each expected value its kind: text, date
// or empty.
TRemoteValue T(const char* s) {
    return TRemoteValue::FromText(s);
}
TRemoteValue D(double days) {
    return TRemoteValue::FromDate(TDateTime(days));
}
// What a wrapper sends for a change packet given as "": SetCtblItCapaoper("") expects this, while
// an empty text parameter is T("").
TRemoteValue E() {
    return TRemoteValue();
}

// A packet without changes is still a packet: the rows expect it as FromPacket, unlike the empty
// string.
const char* const kChanges = R"({"fields":[],"changes":[]})";

// One typed call and the request it must produce. The two differ where the wrapper adds arguments
// of its own: PrxCapaOperaBem("01") is sent as "01", "R".
struct WrapperCase {
    const char* method;
    /// Makes the call; `ref` is the caller's by-reference variable, when the method has one.
    std::function<void(TTransferContabilServer&, std::string& ref)> call;
    // Every argument sent, including those the caller does not give. SetProcessar takes "01", "N",
    // "OP" and sends "01", "", "N", "R", "OP"; GetTipoOperac puts "1" in front when called with
    // one argument and "2" when called with two.
    std::vector<TRemoteValue> args;
    // Zero-based positions in args, counted after the wrapper's additions. SetCancelar takes its
    // variable as the fifth argument, yet expects {5}, because "R" goes in at position 2.
    std::vector<std::size_t> byRef;
};

void PrintTo(const WrapperCase& c, std::ostream* os) {
    *os << c.method;
}

// Base classes are built before members, so the connection with its transport is ready when server
// is built on it.
class TypedCall : public ::testing::TestWithParam<WrapperCase>,
                  protected zeptest::TRecordingModule {
protected:
    TTransferContabilServer server{conn};
};

} // namespace

TEST_P(TypedCall, SendsItsArgumentsInTheModulesOrder) {
    const WrapperCase& c = GetParam();
    // The rows with a by-reference parameter expect this text as T("REF"), which shows that the
    // variable's current value goes out with the call.
    std::string ref = "REF";
    c.call(server, ref);
    const auto calls = recorder.Calls();
    // One typed call must give exactly one request. Stopping here otherwise also keeps calls[0]
    // from reading an empty list.
    ASSERT_EQ(calls.size(), 1u);
    const plat::TCallRequest& sent = calls[0].Request;
    EXPECT_EQ(sent.Method, c.method);
    EXPECT_EQ(sent.Args, c.args);
    EXPECT_EQ(sent.ByRef, c.byRef);
}

// Each argument has a value of its own, so a swap shows.
INSTANTIATE_TEST_SUITE_P(
    TransferContabilServer, TypedCall,
    ::testing::Values(
        WrapperCase{"GetTransContabil",
                    [](auto& s, auto& r) {
                        s.GetTransContabil("01", TDateTime(46000), TDateTime(46030), r);
                    },
                    {T("01"), D(46000), D(46030), T("REF")},
                    {3}},
        WrapperCase{"GetRegTransContabil",
                    [](auto& s, auto&) {
                        s.GetRegTransContabil("01", TDateTime(46000), TDateTime(46030), "N");
                    },
                    {T("01"), D(46000), D(46030), T("N")},
                    {}},
        WrapperCase{"GetItBem",
                    [](auto& s, auto& r) { s.GetItBem("01", "N", r); },
                    {T("01"), T("N"), T("REF")},
                    {2}},
        WrapperCase{"GetCdPatrBem",
                    [](auto& s, auto&) { s.GetCdPatrBem("01", "A"); },
                    {T("01"), T("A")},
                    {}},
        WrapperCase{"GetEspecItCapaOper",
                    [](auto& s, auto&) { s.GetEspecItCapaOper("01", "N", "I"); },
                    {T("01"), T("N"), T("I")},
                    {}},
        WrapperCase{"GetCtblItCapaOper",
                    [](auto& s, auto&) { s.GetCtblItCapaOper("01", "15/03/2026", "A"); },
                    {T("01"), T("15/03/2026"), T("A")},
                    {}},
        WrapperCase{"PrxCapaOperaBem",
                    [](auto& s, auto&) { s.PrxCapaOperaBem("01"); },
                    {T("01"), T("R")},
                    {}},
        WrapperCase{"PrxItCapaOperaBem",
                    [](auto& s, auto&) { s.PrxItCapaOperaBem("01", "N"); },
                    {T("01"), T("R"), T("N")},
                    {}},
        WrapperCase{"SetTransContabil",
                    [](auto& s, auto& r) { s.SetTransContabil("", kChanges, r); },
                    {E(), TRemoteValue::FromPacket(kChanges), T("REF")},
                    {2}},
        WrapperCase{"GetTipoOperac",
                    [](auto& s, auto&) { s.GetTipoOperac("01"); },
                    {T("1"), T("01"), T("")},
                    {}},
        WrapperCase{"GetTipoOperac",
                    [](auto& s, auto&) { s.GetTipoOperac("01", "TP"); },
                    {T("2"), T("01"), T("TP")},
                    {}},
        WrapperCase{"PesqBemAtivo",
                    [](auto& s, auto&) { s.PesqBemAtivo("01", "T"); },
                    {T("01"), T("T")},
                    {}},
        WrapperCase{
            "GetBemAtiv", [](auto& s, auto&) { s.GetBemAtiv("01", "A"); }, {T("01"), T("A")}, {}},
        WrapperCase{"GetFigBemAtiv",
                    [](auto& s, auto&) { s.GetFigBemAtiv("01", "A"); },
                    {T("01"), T("A")},
                    {}},
        WrapperCase{"GetDeprBem",
                    [](auto& s, auto& r) { s.GetDeprBem(r, "01"); },
                    {T("REF"), T("01")},
                    {0}},
        WrapperCase{"Calculo_ZEP",
                    [](auto& s, auto&) { s.Calculo_ZEP("01", "A", "G", "TD"); },
                    {T("01"), T("A"), T("G"), T("TD")},
                    {}},
        WrapperCase{"GetIxisteItem",
                    [](auto& s, auto&) { s.GetIxisteItem("G", "A", "01"); },
                    {T("G"), T("A"), T("01")},
                    {}},
        WrapperCase{"SetEspecOperaBem",
                    [](auto& s, auto&) { s.SetEspecOperaBem(kChanges); },
                    {TRemoteValue::FromPacket(kChanges)},
                    {}},
        WrapperCase{"SetCarregaEspec",
                    [](auto& s, auto&) { s.SetCarregaEspec("TP", "01", "N", "I", "OP"); },
                    {T("TP"), T("01"), T("N"), T("I"), T("OP")},
                    {}},
        WrapperCase{"GetVdEspec",
                    [](auto& s, auto&) { s.GetVdEspec("01", "ES", "N", "I", "TP"); },
                    {T("01"), T("ES"), T("N"), T("I"), T("TP")},
                    {}},
        WrapperCase{
            "SetCtblItCapaoper", [](auto& s, auto&) { s.SetCtblItCapaoper(""); }, {E()}, {}},
        WrapperCase{"GetContCtbl",
                    [](auto& s, auto&) { s.GetContCtbl("01", "D", "N", "I"); },
                    {T("01"), T("D"), T("N"), T("I")},
                    {}},
        WrapperCase{"GetHistPadr",
                    [](auto& s, auto&) { s.GetHistPadr("01", "D", "N", "I", "1.1"); },
                    {T("01"), T("D"), T("N"), T("I"), T("1.1")},
                    {}},
        WrapperCase{"GetVdContCtbl",
                    [](auto& s, auto&) { s.GetVdContCtbl("01", "C", "N", "I", "1.1"); },
                    {T("01"), T("C"), T("N"), T("I"), T("1.1")},
                    {}},
        WrapperCase{"GetVdHistPadr",
                    [](auto& s, auto&) { s.GetVdHistPadr("01", "C", "N", "I", "1.1", "H"); },
                    {T("01"), T("C"), T("N"), T("I"), T("1.1"), T("H")},
                    {}},
        WrapperCase{"GetVdNrSeqCtbl",
                    [](auto& s, auto&) { s.GetVdNrSeqCtbl("01", "N", "I", "001"); },
                    {T("01"), T("N"), T("I"), T("001")},
                    {}},
        WrapperCase{
            "BloqNDeprec", [](auto& s, auto&) { s.BloqNDeprec("01", "A"); }, {T("01"), T("A")}, {}},
        WrapperCase{"SetProcessar",
                    [](auto& s, auto&) { s.SetProcessar("01", "N", "OP"); },
                    {T("01"), T(""), T("N"), T("R"), T("OP")},
                    {}},
        WrapperCase{"SetContabilizar",
                    [](auto& s, auto&) { s.SetContabilizar("01", "N", "OP"); },
                    {T("01"), T(""), T("N"), T("R"), T("OP")},
                    {}},
        WrapperCase{"SetCancelar",
                    [](auto& s, auto& r) { s.SetCancelar("01", "N", "OP", "F", r); },
                    {T("01"), T("N"), T("R"), T("OP"), T("F"), T("REF")},
                    {5}},
        WrapperCase{"GetVerificaSitlote",
                    [](auto& s, auto&) { s.GetVerificaSitlote("01", "A", TDateTime(46082)); },
                    {T("01"), T("A"), D(46082)},
                    {}},
        WrapperCase{"SetCancelaContabiliza",
                    [](auto& s, auto&) { s.SetCancelaContabiliza("01", "N", "OP"); },
                    {T("01"), T("N"), T("R"), T("OP")},
                    {}}),
    [](const auto& info) { return std::string(info.param.method) + std::to_string(info.index); });

TEST(TransferContabilServer, ServersNewValueReachesTheCallersVariable) {
    // A plain TEST has no fixture, so it creates its own module. It comes before the server, which
    // uses its connection, and is destroyed after it.
    zeptest::TRecordingModule module;
    plat::TCallReply reply;
    reply.Value = TRemoteValue::FromPacket(R"({"fields":[],"rows":[]})");
    // The key is the argument position: stTipoOper is the third argument of GetItBem, so its new
    // value has key 2.
    reply.ByRef[2] = TRemoteValue::FromText("R");
    // Takes the place of the empty answer that the module's constructor set up for this method;
    // with that one, no new value would come back.
    module.recorder.Reply("GetItBem", reply);
    TTransferContabilServer server(module.conn);

    // Starts with a value other than "R", so the check below can't pass without the write-back.
    std::string stTipoOper = "TC";
    const TRemoteValue got = server.GetItBem("01", "0000000001", stTipoOper);
    EXPECT_EQ(stTipoOper, "R");
    // The packet comes back as the return value, separate from the by-reference text.
    EXPECT_TRUE(got.IsPacket());
}
