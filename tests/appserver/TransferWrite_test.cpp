#include "tests/appserver/TestServer.h"

#include "appserver/Codes.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zeptest;
using plat::TClientDataSet;
using plat::TValue;
using zep::server::TProduct;

namespace {

const std::string kGroupExists = "Existe uma transferência desse bem para o grupo informado.";

/// Header and item datasets as the screens hold them, with the fields the server sends.
struct TOperationSets {
    std::unique_ptr<TClientDataSet> Headers, Items;
};

TOperationSets EmptySets(TModuleClient& c) {
    return {c.Load("GetTransContabil", {Txt("77"), Empty(), Empty(), Txt("T")}, {3}),
            c.Load("GetItBem", {Txt("01"), Txt(""), Txt("")}, {2})};
}

struct TNew {
    TNew(std::string asset, std::string group = "000002")
        : Asset(std::move(asset)), NewGroup(std::move(group)) {}
    std::string Asset;
    std::string NewGroup;
    std::string Type = "000009";
    std::string Motive = "000001";
    double NewMonths = 120;
    std::string Observation;
};

/// Appends one new operation (header without its asset, as the screen sends it) and its item,
/// with numbers drawn from the server.
void Append(TModuleClient& c, TOperationSets& s, const TNew& n) {
    const std::string number = c.Call("PrxCapaOperaBem", {Txt("01"), Txt("R")}).Value.Text();
    const std::string item =
        c.Call("PrxItCapaOperaBem", {Txt("01"), Txt("R"), Txt("")}).Value.Text();
    auto& h = *s.Headers;
    h.Append();
    h.FieldByName("CDEMPRESA").SetAsString("01");
    h.FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
    h.FieldByName("DTCAPAOPEBEM").SetAsDateTime(plat::TClock::Today());
    h.FieldByName("CDTIPOOPERBEM").SetAsString(n.Type);
    h.FieldByName("CDMOTIVOOPER").SetAsString(n.Motive);
    h.FieldByName("CDOPERESPOPERA").SetAsString("000000000003");
    h.FieldByName("IDIDENTCAPAOPER").SetAsString(n.Type == "000009" ? "09" : "06");
    h.FieldByName("IDSITCAPAOPER").SetAsString("1");
    h.FieldByName("IDTIPOFECHAOPER").SetAsString("C");
    // Whatever the packet says, inclusion and maintenance come from the session.
    h.FieldByName("CDOPEINCCAPA").SetAsString("000000000002");
    h.Post();
    auto& i = *s.Items;
    i.Append();
    i.FieldByName("CDEMPRESA").SetAsString("01");
    i.FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
    i.FieldByName("NRSEQITCAPAOPE").SetAsString(item);
    i.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    i.FieldByName("CDBEMATIVO").SetAsString(n.Asset);
    i.FieldByName("CDGRUPOITCANTE").SetAsString("000001");
    i.FieldByName("CDGRUPOITCNOVO").SetAsString(n.NewGroup);
    i.FieldByName("CDTIPDEPITCNOVO").SetAsString("000001");
    i.FieldByName("QTMESDEPITCNOVO").SetAsFloat(n.NewMonths);
    i.FieldByName("VRTAXDEPITCNOVO").SetAsFloat(10);
    if (!n.Observation.empty())
        i.FieldByName("DSOBSITCAPAOPER").SetAsString(n.Observation);
    i.Post();
}

plat::TRemoteValue Changes(TClientDataSet& ds) {
    return ds.ChangeCount() ? Pkt(ds.Delta()) : Empty();
}

class Writes : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 30);
    }
    void Send(const plat::TRemoteValue& headers, const plat::TRemoteValue& items) {
        const auto reply = client_->Call("SetTransContabil", {headers, items, Txt("TC")}, {2});
        EXPECT_TRUE(reply.ByRef.empty()); // the kind comes back unchanged
    }
    std::string Refusal(const plat::TRemoteValue& headers, const plat::TRemoteValue& items) {
        return ErrorOf([&] { Send(headers, items); });
    }
    double Operations() {
        return client_->Db().QueryOne("SELECT COUNT(*) FROM CAPAOPERABEM")->at(0).Float();
    }
    std::unique_ptr<TClientDataSet> List() {
        return client_->Load("GetTransContabil", {Txt("01"), Empty(), Empty(), Txt("T")}, {3});
    }
    std::unique_ptr<TClientDataSet> Item(const std::string& number) {
        return client_->Load("GetItBem", {Txt("01"), Txt(number), Txt("")}, {2});
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(Writes, ScreenInsertsUpdatesAndDeletesAnOperation) {
    auto sets = EmptySets(*client_);
    Append(*client_, sets, {"0000000010"});
    const std::string number = sets.Headers->FieldByName("NRSEQCAPAOPEBEM").AsString();
    Send(Changes(*sets.Headers), Changes(*sets.Items));

    auto list = List();
    ASSERT_TRUE(list->Locate("NRSEQCAPAOPEBEM", {TValue(number)}));
    EXPECT_EQ(list->FieldByName("CDBEMATIVO").AsString(), "0000000010"); // taken from the item
    EXPECT_EQ(list->FieldByName("CDPATRIBEMATIVO").AsString(), "PAT-01-000010");
    EXPECT_EQ(list->FieldByName("CDOPEINCCAPA").AsString(), "000000000001");
    EXPECT_EQ(list->FieldByName("OPERINCL").AsString(), "Administrador do sistema");
    EXPECT_EQ(list->FieldByName("IDSITCAPAOPER").AsString(), "1");

    // Alter: a new motive in the header, a new remaining value in the item.
    auto item = Item(number);
    list->Edit();
    list->FieldByName("CDMOTIVOOPER").SetAsString("000002");
    list->Post();
    item->Edit();
    item->FieldByName("VRFALTADEPNOVO").SetAsFloat(1234.5);
    item->Post();
    Send(Changes(*list), Changes(*item));
    list = List();
    ASSERT_TRUE(list->Locate("NRSEQCAPAOPEBEM", {TValue(number)}));
    EXPECT_EQ(list->FieldByName("NMMOTIVOOPER").AsString(), "Correção de cadastro");
    EXPECT_DOUBLE_EQ(Item(number)->FieldByName("VRFALTADEPNOVO").AsFloat(), 1234.5);

    // Delete both; the same packets again (a repeat after a lost reply) still succeed.
    item = Item(number);
    item->Delete();
    list->Delete();
    const auto headerDelete = Changes(*list), itemDelete = Changes(*item);
    Send(headerDelete, itemDelete);
    Send(headerDelete, itemDelete);
    EXPECT_FALSE(List()->Locate("NRSEQCAPAOPEBEM", {TValue(number)}));
}

TEST_P(Writes, AHeaderDeleteAloneTakesItsItemLinesAndEntries) {
    auto list = List();
    ASSERT_TRUE(list->Locate("NRSEQCAPAOPEBEM", {TValue("0000000002")}));
    list->Delete();
    Send(Changes(*list), Empty());
    for (const char* table : {"ITCAPAOPERABEM", "ESPECITCAPAOPER"})
        EXPECT_EQ(client_->Db()
                      .QueryOne(std::string("SELECT COUNT(*) FROM ") + table +
                                " WHERE NRSEQCAPAOPEBEM = '0000000002'")
                      ->at(0)
                      .Float(),
                  0)
            << table;
}

TEST_P(Writes, StaleOriginalsAreRefusedButStampsAndCopiesAreNot) {
    auto mine = List();
    ASSERT_TRUE(mine->Locate("NRSEQCAPAOPEBEM", {TValue("0000000001")}));
    // Another server process stamps the header and renames its asset meanwhile: no conflict.
    client_->Db().Exec("UPDATE CAPAOPERABEM SET CDOPEATUCAPA = '000000000002', DTATUCAPAOPER = ? "
                       "WHERE NRSEQCAPAOPEBEM = '0000000001'",
                       {TValue(plat::TClock::Now().AddDays(1))});
    client_->Db().Exec(
        "UPDATE BEMATIVO SET NMBEMATIVO = 'Renomeado' WHERE CDBEMATIVO = '0000000002'", {});
    mine->Edit();
    mine->FieldByName("CDOPERESPOPERA").SetAsString("000000000001");
    mine->Post();
    Send(Changes(*mine), Empty());

    // Another operator changes the date this list still holds: refused, nothing written.
    mine->Edit();
    mine->FieldByName("CDMOTIVOOPER").SetAsString("000002");
    mine->Post();
    client_->Db().Exec(
        "UPDATE CAPAOPERABEM SET DTCAPAOPEBEM = ? WHERE NRSEQCAPAOPEBEM = '0000000001'",
        {TValue(plat::TClock::Today().AddDays(-1))});
    const auto stale = ErrorOf([&] { Send(Changes(*mine), Empty()); });
    EXPECT_NE(stale.find("alterado por outro operador"), std::string::npos) << stale;
    auto now = List();
    ASSERT_TRUE(now->Locate("NRSEQCAPAOPEBEM", {TValue("0000000001")}));
    EXPECT_EQ(now->FieldByName("CDMOTIVOOPER").AsString(), "000001");
}

TEST_P(Writes, AnItemChangedIntoASecondTransferToAGroupIsRefused) {
    auto sets = EmptySets(*client_);
    Append(*client_, sets, TNew("0000000002", "000004")); // operation 1 moves it to 000001
    Send(Changes(*sets.Headers), Changes(*sets.Items));
    auto item = Item(sets.Items->FieldByName("NRSEQCAPAOPEBEM").AsString());
    item->Edit();
    item->FieldByName("CDGRUPOITCNOVO").SetAsString("000001");
    item->Post();
    EXPECT_EQ(Refusal(Empty(), Changes(*item)).rfind(kGroupExists, 0), 0u);
    EXPECT_EQ(client_->Call("GetIxisteItem", {Txt("000001"), Txt("0000000002"), Txt("01")})
                  .Value.Number(),
              1);
}

TEST_P(Writes, OnlyPendingOperationsChange) {
    auto list = List();
    ASSERT_TRUE(list->Locate("NRSEQCAPAOPEBEM", {TValue("0000000003")})); // processed
    list->Delete();
    EXPECT_NE(Refusal(Changes(*list), Empty()).find("somente operações pendentes"),
              std::string::npos);
    EXPECT_EQ(Operations(), 5);
}

TEST_P(Writes, TwoEmptyValuesChangeNothing) {
    Send(Empty(), Empty());
    EXPECT_EQ(Operations(), 5);
}

TEST_P(Writes, QuotesAndSqlFragmentsAreStoredAsValues) {
    const std::string text = "O'Brien \"x\"; DROP TABLE CAPAOPERABEM; -- ' OR '1'='1";
    auto sets = EmptySets(*client_);
    TNew n("0000000011");
    n.Observation = text;
    Append(*client_, sets, n);
    Send(Pkt(sets.Headers->Data()), Pkt(sets.Items->Data()));
    EXPECT_EQ(Item(sets.Items->FieldByName("NRSEQCAPAOPEBEM").AsString())
                  ->FieldByName("DSOBSITCAPAOPER")
                  .AsString(),
              text);
    EXPECT_EQ(Operations(), 6);
}

TEST_P(Writes, ABatchIsStoredWholeWithItsAssetsFromTheItems) {
    auto sets = EmptySets(*client_);
    for (const char* asset : {"0000000012", "0000000013", "0000000014"})
        Append(*client_, sets, {asset});
    Send(Pkt(sets.Headers->Data()), Pkt(sets.Items->Data()));
    EXPECT_EQ(Operations(), 8);
    EXPECT_EQ(client_->Db()
                  .QueryOne("SELECT COUNT(*) FROM CAPAOPERABEM C JOIN ITCAPAOPERABEM I ON "
                            "I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = C.NRSEQCAPAOPEBEM "
                            "WHERE C.CDBEMATIVO = I.CDBEMATIVO")
                  ->at(0)
                  .Float(),
              8);
    // Two of the seeded operations and the three new ones are pending.
    EXPECT_EQ(client_->Db()
                  .QueryOne("SELECT COUNT(*) FROM CAPAOPERABEM WHERE IDSITCAPAOPER = '1'")
                  ->at(0)
                  .Float(),
              5);
}

TEST_P(Writes, AWholePacketMixedWithAChangePacketIsRefused) {
    auto sets = EmptySets(*client_);
    Append(*client_, sets, TNew("0000000019"));
    EXPECT_NE(
        Refusal(Pkt(sets.Headers->Data()), Changes(*sets.Items)).find("não pode ser enviado junto"),
        std::string::npos);
    EXPECT_EQ(Operations(), 5);
}

struct BatchFault {
    const char* Name;
    std::function<void(TModuleClient&, TOperationSets&)> Spoil;
    const char* Message; ///< part of the refusal
};

class BatchRefusals : public testing::TestWithParam<std::tuple<TProduct, BatchFault>> {};

TEST_P(BatchRefusals, LeaveNothingBehind) {
    const auto& [product, fault] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 30);
    auto sets = EmptySets(client);
    for (const char* asset : {"0000000015", "0000000016", "0000000017", "0000000018"})
        Append(client, sets, {asset});
    fault.Spoil(client, sets); // spoils the last record
    const std::string error = ErrorOf([&] {
        client.Call("SetTransContabil",
                    {Pkt(sets.Headers->Data()), Pkt(sets.Items->Data()), Txt("TC")}, {2});
    });
    EXPECT_NE(error.find(fault.Message), std::string::npos) << error;
    EXPECT_EQ(client.Db().QueryOne("SELECT COUNT(*) FROM CAPAOPERABEM")->at(0).Float(), 5);
    EXPECT_EQ(client.Db().QueryOne("SELECT COUNT(*) FROM ITCAPAOPERABEM")->at(0).Float(), 5);
}

void EditLast(TClientDataSet& ds, const char* field, const TValue& v) {
    ds.Last();
    ds.Edit();
    ds.FieldByName(field).SetValue(v);
    ds.Post();
}

const BatchFault kBatchFaults[] = {
    {"UnknownAsset",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Items, "CDBEMATIVO", TValue("0000099999"));
     },
     "bem não cadastrado"},
    {"NegativeMonths",
     [](TModuleClient&, TOperationSets& s) { EditLast(*s.Items, "QTMESDEPITCNOVO", TValue(-1.0)); },
     "QTMESDEPITCNOVO não pode ser negativo"},
    {"MotiveOfAnotherType",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Headers, "CDTIPOOPERBEM", TValue("000006"));
         EditLast(*s.Headers, "IDIDENTCAPAOPER", TValue("06"));
         EditLast(*s.Headers, "CDMOTIVOOPER", TValue("000002"));
     },
     "motivo de operação 000002 não cadastrado para o tipo 000006"},
    {"NumberAlreadyStored",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Headers, "NRSEQCAPAOPEBEM", TValue("0000000001"));
         EditLast(*s.Items, "NRSEQCAPAOPEBEM", TValue("0000000001"));
     },
     "número de operação já utilizado"},
    {"HeaderWithoutItem",
     [](TModuleClient&, TOperationSets& s) { s.Items->Last(), s.Items->Delete(); },
     "sem item no pacote de itens"},
    {"ItemOfAnotherHeader",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Items, "NRSEQCAPAOPEBEM", TValue("0000000777"));
     },
     "sem a sua operação no pacote"},
    {"SecondTransferOfAnAssetToAGroup",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Items, "CDBEMATIVO", TValue("0000000002")); // pending to 000001 already
         EditLast(*s.Items, "CDGRUPOITCNOVO", TValue("000001"));
     },
     kGroupExists.c_str()},
    {"SameAssetAndGroupTwiceInThePacket",
     [](TModuleClient&, TOperationSets& s) {
         EditLast(*s.Items, "CDBEMATIVO", TValue("0000000015"));
     },
     kGroupExists.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Products, BatchRefusals,
                         testing::Combine(BothProducts(), testing::ValuesIn(kBatchFaults)),
                         ProductCaseName());

TEST_P(Writes, TwoBatchesRacingForOneAssetAndGroupStoreExactlyOne) {
    zep::server::TServerSettings settings;
    TModuleClient other(*client_, settings);
    for (int round = 0; round < 3; ++round) {
        const std::string asset = "00000000" + std::to_string(20 + round);
        auto mine = EmptySets(*client_), theirs = EmptySets(other);
        Append(*client_, mine, {asset, "000005"});
        Append(other, theirs, {asset, "000005"});
        std::atomic<int> stored{0};
        auto send = [&](TModuleClient& c, TOperationSets& s) {
            const auto error = ErrorOf([&] {
                c.Call("SetTransContabil",
                       {Pkt(s.Headers->Data()), Pkt(s.Items->Data()), Txt("TC")}, {2});
            });
            if (error.empty())
                ++stored;
            else
                EXPECT_EQ(error.rfind(kGroupExists, 0), 0u) << error;
        };
        std::thread a(send, std::ref(*client_), std::ref(mine));
        std::thread b(send, std::ref(other), std::ref(theirs));
        a.join();
        b.join();
        EXPECT_EQ(stored, 1) << asset;
        EXPECT_EQ(
            client_->Call("GetIxisteItem", {Txt("000005"), Txt(asset), Txt("01")}).Value.Number(),
            1);
    }
}

TEST_P(Writes, ACallPastItsDeadlineIsRolledBack) {
    zep::server::TServerSettings hurried;
    hurried.CallDeadlineMs = 0;                  // due at once: the first statement stops the call
    hurried.Database.StatementTimeoutMs = 60000; // the login must not time out
    TModuleClient slow(*client_, hurried);
    auto sets = EmptySets(*client_);
    for (int i = 0; i < 25; ++i)
        Append(*client_, sets, TNew(zep::server::ZeroPad(1 + i, 10), "000004"));
    const std::string error = ErrorOf([&] {
        slow.Call("SetTransContabil",
                  {Pkt(sets.Headers->Data()), Pkt(sets.Items->Data()), Txt("TC")}, {2});
    });
    EXPECT_NE(error.find("excedeu o tempo limite"), std::string::npos) << error;
    EXPECT_EQ(Operations(), 5);
    // The connection serves the next call.
    Send(Pkt(sets.Headers->Data()), Pkt(sets.Items->Data()));
    EXPECT_EQ(Operations(), 30);
}

INSTANTIATE_TEST_SUITE_P(Products, Writes, BothProducts(), ProductName);

} // namespace
