/*
 * Checks the rates the server calculates for a group and a type, which transfers the existence
 * check counts, and how numbers are drawn when two servers share one database. The rate cases are
 * a table crossed with both products, and build a client in the test body; the Module tests get
 * theirs from SetUp. Either way a test starts from its own seeded database, so numbers drawn in
 * one do not shift those of another.
 */
#include "tests/appserver/TestServer.h"

#include "platform/data/Packet.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace zeptest;
using zep::server::TProduct;

namespace {

struct RateCase {
    const char* Name;
    const char* Group;
    const char* Type;
    double Months, Rate, FiscalMonths, FiscalRate;
    const char* FiscalFlag;
};

class RateCalculation : public testing::TestWithParam<std::tuple<TProduct, RateCase>> {};

TEST_P(RateCalculation, FollowsTheGroupAndTheType) {
    const auto& [product, c] = GetParam();
    // The skip comes before the client, whose constructor already opens a database of this
    // product.
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 5);
    // The asset is empty while a new operation is entered: the answer needs only group and type.
    auto ds = client.Load("Calculo_ZEP", {Txt("01"), Txt(""), Txt(c.Group), Txt(c.Type)});
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(ds->FieldByName("P_MESES").AsFloat(), c.Months);
    EXPECT_DOUBLE_EQ(ds->FieldByName("P_VIDAUTIL").AsFloat(), c.Rate);
    EXPECT_DOUBLE_EQ(ds->FieldByName("P_MESESFI").AsFloat(), c.FiscalMonths);
    EXPECT_DOUBLE_EQ(ds->FieldByName("P_VIDAUTILFI").AsFloat(), c.FiscalRate);
    EXPECT_EQ(ds->FieldByName("P_DEPRECIA").AsString(), "S");
    EXPECT_EQ(ds->FieldByName("P_DEPRECIAFI").AsString(), c.FiscalFlag);
}

// The expected rates fit 1200 / months times a factor that depends on the type: 60 months give 20
// and 120 give 10. Type 000002 turns 10 into 15, type 000003 doubles 20 to 40, and type 000004
// raises only the fiscal rate, from 10 to 11. With its own fiscal period of 36 months, group
// 000005 gets 1200 / 36 * 2, about 66.67.
const RateCase kRates[] = {
    {"Normal", "000003", "000001", 60, 20, 60, 20, "S"},
    {"IncentiveOnlyFiscal", "000002", "000004", 120, 10, 120, 11, "S"},
    {"NoFiscalDepreciation", "000004", "000002", 120, 15, 0, 0, "N"},
    {"OwnFiscalPeriod", "000005", "000003", 60, 40, 36, 1200.0 / 36 * 2, "S"},
    {"CodesArePadded", "3", "1", 60, 20, 60, 20, "S"},
};

INSTANTIATE_TEST_SUITE_P(Products, RateCalculation,
                         testing::Combine(BothProducts(), testing::ValuesIn(kRates)),
                         ProductCaseName());

class Module : public testing::TestWithParam<TProduct> {
protected:
    // A skip in SetUp keeps gtest from running the test body, so no test meets the null client_.
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 10);
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(Module, RateCalculationRefusesGroupsAndTypesItCannotUse) {
    struct Case {
        const char* Group;
        const char* Type;
        const char* Message;
    };
    // Just one code is wrong in each case, so the message shows which check refused it. The empty
    // group is refused although an asset is given: the asset's own group does not stand in for it.
    for (const Case& c :
         {Case{"000006", "000001", "Grupo de bem 000006 não realiza depreciação."},
          Case{"000099", "000001", "Grupo de bem 000099 não cadastrado na empresa 01."},
          Case{"000003", "000099", "Tipo de depreciação 000099 não cadastrado na empresa 01."},
          Case{"", "000001", "Grupo de bem deve ser informado."}})
        EXPECT_EQ(ErrorOf([&] {
                      client_->Call("Calculo_ZEP",
                                    {Txt("01"), Txt("0000000002"), Txt(c.Group), Txt(c.Type)});
                  }),
                  c.Message);
}

// Group and asset must both match: asset 2 has a pending transfer to 000001, yet gives 0 for
// 000003 and for an empty group. Short codes are padded first, so "1" and "2" find the same
// transfer.
TEST_P(Module, ExistenceCheckCountsPendingTransfersOnly) {
    struct Case {
        const char* Group;
        const char* Asset;
        double Count;
    };
    // Seeded: operation 1 is a pending transfer of asset 2 to group 000001; operation 3 a
    // processed one of asset 5 to 000002; operation 4 a posted one of asset 6 to 000002.
    for (const Case& c : {Case{"000001", "0000000002", 1}, Case{"1", "2", 1},
                          Case{"000002", "0000000005", 0}, Case{"000002", "0000000006", 0},
                          Case{"", "0000000002", 0}, Case{"000003", "0000000002", 0}})
        EXPECT_EQ(
            client_->Call("GetIxisteItem", {Txt(c.Group), Txt(c.Asset), Txt("01")}).Value.Number(),
            c.Count)
            << c.Group << "/" << c.Asset;
}

TEST_P(Module, NumbersAreNeverIssuedTwiceByTwoServersOnOneDatabase) {
    zep::server::TServerSettings small;
    small.NumberBlock = 7; // small blocks: many reservations interleave
    TModuleClient other(*client_, small);
    std::vector<std::string> a, b;
    auto draw = [](TModuleClient& c, std::vector<std::string>& out) {
        for (int i = 0; i < 300; ++i)
            out.push_back(c.Call("PrxCapaOperaBem", {Txt("01"), Txt("R")}).Value.Text());
    };
    // The threads share only the database: each has its own client and fills its own vector, which
    // is read after the joins.
    std::thread ta(draw, std::ref(*client_), std::ref(a));
    std::thread tb(draw, std::ref(other), std::ref(b));
    ta.join();
    tb.join();
    std::set<std::string> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // The set drops duplicates, so 2 * 300 draws leave 600 entries only if no number came twice.
    EXPECT_EQ(all.size(), 600u);
    // Above every stored number (the seed stored 1 to 5), ten digits each.
    EXPECT_GT(*all.begin(), "0000000005");
    // The text comparisons before and after rely on this width: with leading zeros and equal
    // length, text order is number order.
    for (const auto& n : all)
        ASSERT_EQ(n.size(), 10u);
    // A restarted server skips what the old one reserved but did not issue.
    TModuleClient restarted(*client_, small);
    EXPECT_GT(restarted.Call("PrxCapaOperaBem", {Txt("01"), Txt("R")}).Value.Text(), *all.rbegin());
    // Item numbers have their own counter, whatever operation number comes with the draw.
    const std::string item =
        client_->Call("PrxItCapaOperaBem", {Txt("01"), Txt("R"), Txt("")}).Value.Text();
    EXPECT_EQ(item.size(), 10u);
    EXPECT_NE(
        item,
        client_->Call("PrxItCapaOperaBem", {Txt("01"), Txt("R"), Txt("0000000001")}).Value.Text());
    // Company 02 has no operation yet: its first draw creates its counter.
    EXPECT_EQ(client_->Call("PrxCapaOperaBem", {Txt("02"), Txt("R")}).Value.Text(), "0000000001");
    // "2" is padded to "02", so this draw continues the counter just created instead of starting
    // another at 1.
    EXPECT_EQ(client_->Call("PrxCapaOperaBem", {Txt("2"), Txt("R")}).Value.Text(), "0000000002");
    EXPECT_EQ(ErrorOf([&] {
                  client_->Call("PrxCapaOperaBem", {Txt("55"), Txt("R")});
              }),
              "Empresa 55 não cadastrada.");
}

INSTANTIATE_TEST_SUITE_P(Products, Module, BothProducts(), ProductName);

} // namespace
