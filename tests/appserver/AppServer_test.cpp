#include "tests/appserver/TestServer.h"

#include "appserver/TransferModule.h"
#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "server/ServerContract.h"

#include <gtest/gtest.h>

using namespace zeptest;
using zep::server::TProduct;

namespace {

/// The code of the remote error a call raises, 0 when it succeeds.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const plat::ERemoteError& e) {
        return e.Code();
    }
    return 0;
}

class Sessions : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
    }
    void TearDown() override { plat::TClock::Reset(); }
    plat::TCallRequest Types() { return {"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}}; }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(Sessions, AWrongPasswordOrOperatorIsRefusedAlike) {
    auto& t = client_->Transport();
    EXPECT_EQ(ErrorOf([&] { t.Login("000000000001", "errada"); }), "Operador ou senha inválidos.");
    EXPECT_EQ(ErrorOf([&] { t.Login("999999999999", kTestPassword); }),
              "Operador ou senha inválidos.");
    EXPECT_EQ(CodeOf([&] { t.Login("000000000001", ""); }), plat::rpc::kErrServer);
    // The operator code is brought to its width, as the shell may give it shorter.
    EXPECT_EQ(t.Login("1", kTestPassword).Name, "Administrador do sistema");
}

TEST_P(Sessions, TheTokenIsStoredOnlyAsAHash) {
    const auto rows = client_->Db().Query("SELECT DSHASHSESSAO FROM SESSAOOPERADOR");
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows)
        EXPECT_NE(r[0].Text(), client_->Token());
}

TEST_P(Sessions, AnIdleSessionExpiresAndACallSlidesIt) {
    auto& t = client_->Transport();
    const auto start = plat::TClock::Now();
    auto at = [&](double minutes) {
        plat::TClock::Set(plat::TDateTime(start.Days() + minutes / 1440));
    };
    const auto call = [&] { return CodeOf([&] { t.Call(client_->Token(), Types()); }); };
    at(25); // the default lifetime is 30 minutes: still alive, and slid forward
    EXPECT_EQ(call(), 0);
    at(50);
    EXPECT_EQ(call(), 0);
    at(50.5); // a call of a burst, not written down: it still counts
    EXPECT_EQ(call(), 0);
    at(80.2);
    EXPECT_EQ(call(), 0);
    at(111);
    EXPECT_EQ(call(), plat::rpc::kErrSessionExpired);
    EXPECT_EQ(CodeOf([&] { t.OpenModule(client_->Token(), std::string(zep::kServerName)); }),
              plat::rpc::kErrSessionExpired);
}

TEST_P(Sessions, AnotherServerOnTheDatabaseAcceptsTheToken) {
    TModuleClient other(*client_, {});
    plat::TInProcessTransport t(other.Server());
    t.Connect();
    t.OpenModule(client_->Token(), std::string(zep::kServerName));
    EXPECT_TRUE(t.Call(client_->Token(), Types()).Value.IsPacket());
}

TEST_P(Sessions, OnlyTheTransferModuleOpensAndOnlyItsMethodsRun) {
    plat::TInProcessTransport t(client_->Server());
    t.Connect();
    EXPECT_EQ(CodeOf([&] { t.OpenModule(client_->Token(), "Zep00700.rdmOutro"); }),
              plat::rpc::kErrModuleRefused);
    EXPECT_EQ(CodeOf([&] { t.OpenModule("nao-e-um-token", std::string(zep::kServerName)); }),
              plat::rpc::kErrSessionExpired);
    EXPECT_EQ(ErrorOf([&] { client_->Call("DropTables", {}); }),
              "Método DropTables não disponível no módulo Zep00700.rdmTransferContabil.");
    EXPECT_EQ(ErrorOf([&] { client_->Call("GetItBem", {Txt("01")}); }),
              "Método GetItBem: esperados 3 argumentos, recebidos 1.");
}

TEST_P(Sessions, MalformedArgumentsAreRefusedAndTheServerGoesOn) {
    const std::vector<std::pair<std::string, std::vector<plat::TRemoteValue>>> calls = {
        {"SetTransContabil", {Txt("não é um pacote"), Empty(), Txt("TC")}},
        {"SetTransContabil",
         {Pkt(R"({"fields":[{"name":"X","type":"string"}],"rows":[["a"]]})"), Empty(), Txt("TC")}},
        {"SetTransContabil",
         {Pkt(R"({"fields":[],"changes":[{"op":"update"}]})"), Empty(), Txt("")}},
        {"SetTransContabil",
         {Empty(), Pkt(R"({"fields":[{"name":"CDEMPRESA","type":"float"}],"rows":[[1]]})"),
          Txt("")}},
        {"GetTransContabil", {Pkt(R"({"fields":[],"rows":[]})"), Empty(), Empty(), Txt("T")}},
        {"GetCtblItCapaOper", {Txt("01"), plat::TRemoteValue::FromNumber(5), Txt("0000000002")}},
        {"PrxCapaOperaBem", {Txt("'; DROP TABLE SEQNUMERO; --"), Txt("R")}},
    };
    for (const auto& [method, args] : calls)
        EXPECT_NE(ErrorOf([&, &method = method, &args = args] { client_->Call(method, args); }), "")
            << method;
    EXPECT_TRUE(client_->Call(Types().Method, Types().Args).Value.IsPacket());
    // The counters of company 01, untouched.
    EXPECT_EQ(client_->Db().QueryOne("SELECT COUNT(*) FROM SEQNUMERO")->at(0).Float(), 2);
}

INSTANTIATE_TEST_SUITE_P(Products, Sessions, BothProducts(), ProductName);

} // namespace
