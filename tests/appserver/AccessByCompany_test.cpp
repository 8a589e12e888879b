// Operators reach only the companies they were granted.

#include "tests/appserver/TestServer.h"

#include "appserver/Admin.h"
#include "appserver/TransferModule.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"
#include "server/ServerContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace zeptest;
using zep::server::TProduct;

namespace {

// Checks, for each product, that an operator is refused for a company without a grant, over four
// routes. The first test changes grants in the database and asks the grant check directly; the
// others send calls under a session token, so they also show where the server applies the check.
// All of them use the demo analyst and company 02, which that operator lacks until a test grants
// it.
class AccessByCompany : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
    }
    // Gives the message the check throws, or an empty text when the operator may reach the
    // company.
    std::string Refusal(const std::string& op, const std::string& company) {
        return ErrorOf([&] { zep::server::RequireCompanyGrant(client_->Db(), op, company); });
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(AccessByCompany, GrantAndRevokeChangeWhatAnOperatorReaches) {
    // The demo analyst keeps to company 01.
    EXPECT_EQ(Refusal("000000000003", "01"), "");
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    auto& db = client_->Db();
    // Short codes must reach the same grant as padded ones: "3" and "2" here are what the next
    // check reads as 000000000003 and 02.
    zep::server::SetCompanyGrant(db, "3", "2", true);
    zep::server::SetCompanyGrant(db, "3", "2", true); // twice changes nothing
    EXPECT_EQ(Refusal("000000000003", "02"), "");
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    // Each of these two calls has one unknown code and one known, so the message shows which of
    // them was refused.
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "999999999999", "01", true); }),
              "Operador 999999999999 não cadastrado.");
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "000000000003", "77", true); }),
              "Empresa 77 não cadastrada.");
}

// A grant read a moment ago is held no longer than reference rows: once that has passed, a call
// about a company whose grant was revoked is refused.
TEST_P(AccessByCompany, ARevokedGrantIsRefusedOnceTheReferenceLifetimePassed) {
    zep::server::TServerSettings quick;
    quick.ReferenceCacheMs = 200;
    TModuleClient c(*client_, quick);
    zep::server::SetCompanyGrant(client_->Db(), "000000000003", "02", true);
    auto& t = c.Transport();
    const std::string token = t.Login("000000000003", kTestPassword).Token;
    // The same call runs before and after the revocation, so only the grant and the elapsed time
    // differ.
    auto call = [&] {
        return ErrorOf([&] {
            t.Call(token, {"GetTipoOperac", {Txt("1"), Txt("02"), Txt("")}, {}});
        });
    };
    EXPECT_EQ(call(), "");
    zep::server::SetCompanyGrant(client_->Db(), "000000000003", "02", false);
    // 300 ms outlasts the 200 ms lifetime set above; asked sooner, the call could still be
    // answered from the grant the first call read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(call(), "Operador sem acesso à empresa 02.");
}

// Every method of the contract with a company argument is refused for a company not granted,
// before it runs: a method added later is covered without a line of its own.
TEST_P(AccessByCompany, EveryMethodNamingACompanyRefusesOneNotGranted) {
    auto& server = client_->Server();
    const plat::TCallContext analyst{server.Login("000000000003", kTestPassword, "").Token,
                                     std::string(zep::kServerName)};
    const auto served = zep::server::ServedMethods();
    int covered = 0;
    for (const zep::TMethodSpec& m : zep::ServerMethods()) {
        if (std::find(served.begin(), served.end(), m.Name) == served.end())
            continue;
        plat::TCallRequest call{std::string(m.Name), {}, {}};
        bool named = false;
        for (const zep::TParamSpec& p : m.Params) {
            // The size before the push is the position of the argument about to be added: a third
            // parameter gives 2.
            if (p.Kind == zep::TArgKind::RefText)
                call.ByRef.push_back(call.Args.size());
            named = named || p.Name == zep::kCompanyParam;
            // Blank arguments are enough, because the refusal has to come before the method reads
            // them.
            call.Args.push_back(p.Name == zep::kCompanyParam       ? Txt("02")
                                : p.Fixed                          ? Txt(std::string(*p.Fixed))
                                : p.Kind == zep::TArgKind::Changes ? Empty()
                                                                   : Txt(""));
        }
        if (!named)
            continue;
        ++covered;
        EXPECT_EQ(ErrorOf([&] { server.Call(analyst, call); }), "Operador sem acesso à empresa 02.")
            << m.Name;
    }
    // Without this, a company parameter under another name would leave the loop with nothing to
    // call, and the test would still pass.
    EXPECT_GT(covered, 10);
    // The granted company is served.
    EXPECT_NO_THROW(server.Call(analyst, {"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}}));
}

// A write names its companies in its packets' rows.
TEST_P(AccessByCompany, APacketWithARowOfACompanyNotGrantedIsRefused) {
    auto& server = client_->Server();
    const plat::TCallContext analyst{server.Login("000000000003", kTestPassword, "").Token,
                                     std::string(zep::kServerName)};
    plat::TDataPacket headers{zep::HeaderFieldDefs(), {}};
    headers.Rows.emplace_back(headers.Fields.size());
    headers.Rows
        .back()[static_cast<std::size_t>(zep::FieldIndex(zep::HeaderLayout(), "CDEMPRESA"))] =
        plat::TValue("02");
    // No argument names a company, so the refusal can only come from the row's CDEMPRESA.
    const plat::TCallRequest write{
        "SetTransContabil", {Pkt(plat::EncodeDataPacket(headers)), Empty(), Txt("TC")}, {2}};
    EXPECT_EQ(ErrorOf([&] { server.Call(analyst, write); }), "Operador sem acesso à empresa 02.");
}

INSTANTIATE_TEST_SUITE_P(Products, AccessByCompany, BothProducts(), ProductName);

} // namespace
