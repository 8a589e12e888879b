/*
 * Exercises the life of a client connection: connecting on demand, calling, copying back
 * by-reference values, and recovering from errors. Most tests use a recording transport that is
 * scripted with replies or failures before the call and inspected afterwards. A counter in the
 * before-connect handler shows how often the connection was made anew. The last tests use the
 * in-process transport, where a test handler answers instead of a script.
 */
#include "platform/net/NetConnection.h"

#include "platform/net/InProcessTransport.h"
#include "platform/net/RecordingTransport.h"
#include "platform/net/RemoteError.h"
#include "tests/platform/net/TestHandler.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

// The connection as the transfer screen sets it up: server name, quiet connects, and a
// before-connect handler that supplies host and port each time.
class NetConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        net.SetServerName(test::kModule);
        // A failed SetConnected then leaves its text in LastConnectError instead of throwing; a
        // failed Call still throws.
        net.SetThrowException(false);
        net.SetToken("tok-ana");
        // The port carries the number of the attempt: 212 for the first connect, 213 for the
        // second. An error text that names the port thus tells which attempt failed.
        net.BeforeConnect = [this](TNetConnection& c) {
            ++beforeConnects;
            c.SetHost("servidor");
            c.SetPort(211 + beforeConnects);
        };
        net.SetTransportFactory(rec.Factory());
    }

    // Declared before net, so the recorder outlives the connection that uses its factory.
    TRecordingTransport rec;
    TNetConnection net;
    int beforeConnects = 0;
};

TEST_F(NetConnectionTest, ConnectRunsBeforeConnectAndOpensTheModuleWithTheToken) {
    net.SetConnected(true);
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(beforeConnects, 1);
    EXPECT_EQ(net.Port(), 212);
    EXPECT_EQ(rec.OpenCount(), 1);
    // The reply must be scripted before the call, since a call without one is an error.
    rec.Reply("GetItBem", TRemoteValue::FromText("x"));
    net.Call("GetItBem", {Arg("01")});
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].Token, "tok-ana");
    EXPECT_EQ(rec.Calls()[0].Server, test::kModule);

    net.SetConnected(true); // already connected: nothing happens
    EXPECT_EQ(beforeConnects, 1);
    net.SetConnected(false);
    EXPECT_FALSE(net.Connected());
    net.SetConnected(true);
    EXPECT_EQ(beforeConnects, 2) << "every connect asks for host and port afresh";
}

TEST_F(NetConnectionTest, QuietFailedConnectThenCallConnectsAgainOrReportsUnreachable) {
    // Two failures are scripted: the quiet connect uses up the first and the first Call the
    // second. The later Call is the third attempt and gets through, which also clears the stored
    // error.
    rec.FailConnects(2);
    EXPECT_NO_THROW(net.SetConnected(true));
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.LastConnectError(), "Servidor de aplicação inacessível (servidor:212).");

    // The next call tries again (with host and port asked afresh), and this time the failure
    // ends the action.
    try {
        net.Call("GetItBem", {Arg("01")});
        FAIL();
    } catch (const ETransportError& e) {
        EXPECT_STREQ(e.what(), "Servidor de aplicação inacessível (servidor:213).");
    }
    EXPECT_EQ(beforeConnects, 2);

    rec.Reply("GetItBem", TRemoteValue::FromText("ok"));
    EXPECT_EQ(net.Call("GetItBem", {Arg("01")}).Text(), "ok");
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(beforeConnects, 3);
    EXPECT_TRUE(net.LastConnectError().empty());
}

TEST_F(NetConnectionTest, ThrowExceptionTrueRaisesTheFailedConnect) {
    net.SetThrowException(true);
    rec.FailConnects(1);
    EXPECT_THROW(net.SetConnected(true), ETransportError);
    EXPECT_FALSE(net.Connected());
}

TEST_F(NetConnectionTest, RefusedModuleOpenIsAFailedConnect) {
    // The refusal holds for both attempts here: the quiet one stores the reason, and the one made
    // by Call throws it. The call itself is not sent, so the record stays empty.
    rec.RefuseOpen(rpc::kErrModuleRefused, "Módulo remoto desconhecido.");
    net.SetConnected(true);
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.LastConnectError(), "Módulo remoto desconhecido.");
    try {
        net.Call("GetItBem", {});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrModuleRefused);
    }
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(NetConnectionTest, ByReferenceArgumentsReceiveTheServersNewValues) {
    std::string stData = "T";
    std::string stTipoOper = "TC";
    // The new values are keyed by argument position from zero: 3 is stData and 4 is stTipoOper.
    // Position 5 is left out on purpose. The empty text for 3 is a real value and must overwrite
    // "T".
    TCallReply reply{TRemoteValue::FromPacket(R"({"fields":[],"rows":[]})"),
                     {{3, TRemoteValue::FromText("")}, {4, TRemoteValue::FromNumber(2.5)}}};
    rec.Reply("GetTransContabil", reply);
    const TDateTime from = TDateTime::Encode(2026, 2, 13), to = TDateTime::Encode(2026, 3, 15);
    std::string untouched = "R";
    const TRemoteValue v =
        net.Call("GetTransContabil", {Arg("01"), Arg(from), Arg(to), Ref(stData), Ref(stTipoOper),
                                      Ref(untouched), Arg(), Arg(3.0)});
    EXPECT_TRUE(v.IsPacket());
    EXPECT_EQ(stData, "");
    EXPECT_EQ(stTipoOper, "2,5") << "a number lands in a text variable as its plain text";
    EXPECT_EQ(untouched, "R") << "a by-reference argument the server leaves out keeps its value";

    const TCallRequest sent = rec.Calls().at(0).Request;
    // The request lists the positions passed with Ref, whether or not the server answers them.
    EXPECT_EQ(sent.ByRef, (std::vector<std::size_t>{3, 4, 5}));
    ASSERT_EQ(sent.Args.size(), 8u);
    EXPECT_EQ(sent.Args[1], TRemoteValue::FromDate(from));
    EXPECT_EQ(sent.Args[3], TRemoteValue::FromText("T")) << "the variable's text is sent";
    EXPECT_TRUE(sent.Args[6].IsEmpty());
    EXPECT_EQ(sent.Args[7], TRemoteValue::FromNumber(3.0));
}

TEST_F(NetConnectionTest, ErrorReplyEndsTheCallAndLeavesVariablesAndConnection) {
    std::string stTipoOper = "TC";
    rec.Fail("SetCancelar", rpc::kErrServer, "Operação já contabilizada.");
    try {
        net.Call("SetCancelar", {Arg("01"), Ref(stTipoOper)});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrServer);
        EXPECT_STREQ(e.what(), "Operação já contabilizada.");
    }
    EXPECT_EQ(stTipoOper, "TC");
    EXPECT_TRUE(net.Connected());
    // The call connected by itself, once; a server error is no reason to drop the connection or to
    // send the call again.
    EXPECT_EQ(beforeConnects, 1);
}

TEST_F(NetConnectionTest, ExpiredSessionEndsTheConnectionSoTheNextCallPresentsTheNewToken) {
    rec.Fail("GetItBem", rpc::kErrSessionExpired, "Sessão expirada.")
        .Reply("GetItBem", TRemoteValue::FromText("ok"));
    // Unlike other server errors, an expired session closes the connection. The call is not
    // repeated by itself; the caller sees the error and the next call connects anew.
    EXPECT_THROW(net.Call("GetItBem", {}), ERemoteError);
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.Call("GetItBem", {}).Text(), "ok");
    EXPECT_EQ(beforeConnects, 2) << "the reconnect runs BeforeConnect, which sets the new token";
    EXPECT_EQ(rec.OpenCount(), 2);
}

TEST_F(NetConnectionTest, LostReplyIsResentOnceWithTheSameKeyOnANewConnection) {
    // The dropped request is still recorded, so two entries appear for one call. The shared key
    // lets a server tell the repeat from a new request.
    rec.Drop("SetProcessar").Reply("SetProcessar", TRemoteValue());
    net.Call("SetProcessar", {Arg("01"), Arg(""), Arg("0000000001"), Arg("R"), Arg("x")});
    EXPECT_EQ(beforeConnects, 2) << "the resend connects afresh";
    EXPECT_EQ(rec.OpenCount(), 2);
    const auto calls = rec.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].Request.Key.empty());
    EXPECT_EQ(calls[1].Request.Key, calls[0].Request.Key) << "the repeat is recognisable";
    EXPECT_EQ(calls[1].Request.Args.size(), calls[0].Request.Args.size());

    // The next call has a key of its own; a second loss is reported and not resent again.
    rec.ClearRecord();
    // The first call uses up both losses, one for the sending and one for its resend, and then
    // throws. The second call takes the reply, which makes three recorded requests with two
    // different keys.
    rec.Drop("GetBemAtiv").Drop("GetBemAtiv").Reply("GetBemAtiv", TRemoteValue::FromText("ok"));
    EXPECT_THROW(net.Call("GetBemAtiv", {Arg("01"), Arg("0000000001")}), ETransportError);
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.Call("GetBemAtiv", {Arg("01"), Arg("0000000001")}).Text(), "ok");
    const auto after = rec.Calls();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].Request.Key, after[1].Request.Key);
    EXPECT_NE(after[2].Request.Key, after[0].Request.Key);
    EXPECT_NE(after[0].Request.Key, calls[0].Request.Key);
}

TEST_F(NetConnectionTest, UnscriptedCallFailsLoudly) {
    // Always answers repeatedly and does not count as a pending reply, so the final count is 0
    // after two uses.
    rec.Always("GetItBem", TCallReply{TRemoteValue::FromText("a"), {}});
    EXPECT_EQ(net.Call("GetItBem", {}).Text(), "a");
    EXPECT_EQ(net.Call("GetItBem", {}).Text(), "a");
    try {
        net.Call("PrxCapaOperaBem", {Arg("01"), Arg("R")});
        FAIL();
    } catch (const std::logic_error& e) {
        // The error quotes the method with its arguments, so a failing test shows which reply was
        // not scripted.
        EXPECT_NE(std::string(e.what()).find(R"(PrxCapaOperaBem("01", "R"))"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(rec.PendingReplies(), 0);
}

// A by-reference value for an argument passed by value is a faulty reply: refused, and no
// variable is written. The in-process transport runs the real server code, which refuses it.
TEST(NetConnectionReply, NewValueForAnArgumentNotByReferenceIsRefused) {
    test::TTestHandler handler;
    TNetConnection net;
    net.SetServerName(test::kModule);
    net.SetToken("tok-ana");
    net.SetTransportFactory(TInProcessTransport::Factory(handler));
    // Starts with a text of its own, so that a write by the refused reply would show.
    std::string var = "antes";
    try {
        net.Call("BadRef", {Arg("x"), Ref(var)});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrServer);
        EXPECT_NE(std::string(e.what()).find("Erro interno"), std::string::npos) << e.what();
    }
    EXPECT_EQ(var, "antes");
}

TEST(NetConnectionLogin, ReturnsTokenOrTheServersReason) {
    test::TTestHandler handler;
    const auto factory = TInProcessTransport::Factory(handler);
    // Login needs no TNetConnection: it takes the transport factory directly and returns the token
    // that a connection presents later. A wrong password arrives as an ERemoteError with the
    // server's own text.
    const TLoginReply ok = LoginToServer({}, "ana", "segredo", factory);
    EXPECT_EQ(ok.Token, "tok-ana");
    EXPECT_EQ(ok.Name, "Ana Souza");
    try {
        LoginToServer({}, "ana", "errada", factory);
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_STREQ(e.what(), "Operador ou senha inválidos.");
    }
}

} // namespace
} // namespace plat
