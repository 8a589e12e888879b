/*
 * Runs client calls against a handler in the same process and checks that message size limits and
 * module access work as they would over a socket. One test goes through TNetConnection, the other
 * drives two transports directly. The handler's list of methods shows which calls really arrived.
 */
#include "platform/net/InProcessTransport.h"

#include "platform/net/NetConnection.h"
#include "platform/net/RemoteError.h"
#include "tests/platform/net/TestHandler.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

// The in-process transport keeps the limits of the wire, so a demo that works in one process
// does not fail once a socket is in between.
TEST(InProcessTransport, MessageSizeLimitHoldsBothWays) {
    test::TTestHandler handler;
    TNetConnection net;
    net.SetServerName(test::kModule);
    net.SetToken("tok-ana");
    net.SetMaxMessageSize(2048);
    net.SetTransportFactory(TInProcessTransport::Factory(handler));
    try {
        // 3000 characters exceed the 2048 bytes allowed, so the client refuses the call before
        // sending it.
        net.Call("Echo", {Arg(std::string(3000, 'a'))});
        FAIL();
    } catch (const EOperatorError& e) {
        EXPECT_STREQ(e.what(), "Mensagem excede o tamanho máximo permitido (2048 bytes).");
    }
    EXPECT_TRUE(net.Connected()) << "nothing was sent, the connection is intact";
    try {
        // The request is small and reaches the handler; here the reply breaks the limit, reported
        // as a remote error.
        net.Call("Big", {Arg(5000.0)});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrMessageTooLarge);
    }
    EXPECT_EQ(handler.Methods(), (std::vector<std::string>{"Big"}));
}

TEST(InProcessTransport, EachTransportIsItsOwnConnection) {
    test::TTestHandler handler;
    TInProcessTransport a(handler), b(handler);
    a.Connect();
    b.Connect();
    a.OpenModule("tok-ana", test::kModule);
    EXPECT_EQ(a.Call("tok-ana", {"Echo", {TRemoteValue::FromNumber(1)}, {}}).Value.Number(), 1);
    try {
        // Same handler and token, but the module was opened on a alone, so b is refused.
        b.Call("tok-ana", {"Echo", {TRemoteValue::FromNumber(1)}, {}});
        FAIL();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Code(), rpc::kErrModuleRefused);
    }
    a.Close();
    EXPECT_THROW(a.Call("tok-ana", {"Echo", {}, {}}), ETransportError);
}

} // namespace
} // namespace plat
