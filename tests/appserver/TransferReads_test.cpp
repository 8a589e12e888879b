#include "tests/appserver/TestServer.h"

#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <gtest/gtest.h>

using namespace zeptest;
using plat::TDateTime;
using plat::TRemoteValue;
using zep::server::TProduct;

namespace {

TRemoteValue Day(int daysFromToday) {
    return TRemoteValue::FromDate(plat::TClock::Today().AddDays(daysFromToday));
}

// Keeps the dataset's order, so comparing the result checks the sorting as well as the rows. It
// leaves the cursor past the last row: call First before reading fields again.
std::vector<std::string> Column(plat::TDataSet& ds, const char* field) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.FieldByName(field).AsString());
    return out;
}

class Reads : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        // The default of 40 assets matters: AssetLookupsAnswerOneRowForAnExistingAsset expects
        // that many in the full list.
        client_ = std::make_unique<TModuleClient>(GetParam());
    }
    std::unique_ptr<TModuleClient> client_;
};

struct PeriodCase {
    const char* Name;
    TRemoteValue Start, End;
    const char* AllFlag;
    // The expected operation numbers, in the order the server must return them.
    std::vector<std::string> Numbers;
};

class OperationList : public testing::TestWithParam<std::tuple<TProduct, PeriodCase>> {};

TEST_P(OperationList, SelectsThePeriodOrderedByDateThenNumber) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product);
    // The flag, at position 3 counted from 0, goes by reference because the contract asks for it,
    // though this test does not look at what comes back.
    auto ds = client.Load("GetTransContabil", {Txt("01"), c.Start, c.End, Txt(c.AllFlag)}, {3});
    EXPECT_EQ(Column(*ds, "NRSEQCAPAOPEBEM"), c.Numbers);
}

// Operation 1 is dated five days ago, so a period that starts and ends on that day must still find
// it. AllPeriodsFlag sends an inverted period, today to yesterday, which would select nothing by
// itself; the full list shows that "T" sets both bounds aside. Number 4 comes before 3 there
// because the date outranks the number. An empty start and a zero date both leave the period open,
// so those two cases expect the same list.
const PeriodCase kPeriods[] = {
    {"LastSixDays", Day(-6), Day(0), "", {"0000000001", "0000000002", "0000000005"}},
    {"EndDayIsWhole", Day(-5), Day(-5), "", {"0000000001"}},
    {"AllPeriodsFlag",
     Day(0),
     Day(-1),
     "T",
     {"0000000004", "0000000003", "0000000001", "0000000002", "0000000005"}},
    {"OpenStart", Empty(), Day(-4), "", {"0000000004", "0000000003", "0000000001"}},
    {"ZeroDateIsOpen",
     TRemoteValue::FromDate(TDateTime(0)),
     Day(-4),
     "",
     {"0000000004", "0000000003", "0000000001"}},
    {"InvertedPeriodIsEmpty", Day(0), Day(-10), "", {}},
    // The day after the last supported one does not exist: the bound must not wrap to year 0.
    {"EndOnTheLastSupportedDay",
     Day(-6),
     TRemoteValue::FromDate(TDateTime::Encode(9999, 12, 31)),
     "",
     {"0000000001", "0000000002", "0000000005"}},
};

INSTANTIATE_TEST_SUITE_P(Products, OperationList,
                         testing::Combine(zeptest::BothProducts(), testing::ValuesIn(kPeriods)),
                         zeptest::ProductCaseName());

TEST_P(Reads, HeadersCarryTheirDisplayCopies) {
    auto ds = client_->Load("GetTransContabil", {Txt("01"), Day(-30), Day(0), Txt("")}, {3});
    ASSERT_TRUE(ds->Locate("NRSEQCAPAOPEBEM", {plat::TValue("0000000001")}));
    EXPECT_EQ(ds->FieldByName("CDBEMATIVO").AsString(), "0000000002");
    EXPECT_EQ(ds->FieldByName("CDPATRIBEMATIVO").AsString(), "PAT-01-000002");
    // The text starts with the operation's number, 0000000001, not with the asset's code, which is
    // 0000000002 in this row.
    EXPECT_EQ(ds->FieldByName("CAPADBTNOME").AsString(),
              "0000000001 - " + ds->FieldByName("NMBEMATIVO").AsString());
    EXPECT_EQ(ds->FieldByName("NMTIPOOPERBEM").AsString(), "Transferência contábil");
    EXPECT_EQ(ds->FieldByName("NMOPERADOR").AsString(), "Ana Contadora");
    EXPECT_EQ(ds->FieldByName("OPERINCL").AsString(), "Administrador do sistema");
    EXPECT_EQ(ds->FieldByName("OPERATU").AsString(), "Administrador do sistema");
    // The motive's name is its operation type's: the same code names another motive elsewhere.
    EXPECT_EQ(ds->FieldByName("NMMOTIVOOPER").AsString(), "Reclassificação contábil");
    // The zero date stands for an asset that is not written off; operation 5 below covers the
    // opposite case.
    EXPECT_TRUE(ds->FieldByName("DTBAIXATOTABEMA").IsZeroDate());
    EXPECT_EQ(ds->FieldByName("DTCAPAOPEBEM").AsDateTime(), plat::TClock::Today().AddDays(-5));
    // Operation 5 concerns the written-off asset.
    ASSERT_TRUE(ds->Locate("NRSEQCAPAOPEBEM", {plat::TValue("0000000005")}));
    EXPECT_FALSE(ds->FieldByName("DTBAIXATOTABEMA").IsZeroDate());
    EXPECT_EQ(ds->FieldByName("NMMOTIVOOPER").AsString(), "Laudo de avaliação");
}

TEST_P(Reads, TheItemSetsTheKindFromTheStoredIdentification) {
    struct Case {
        const char* Number;
        const char* KindIn;
        int Rows;
        const char* KindOut; // nullptr: left as the caller had it
    };
    // The kind sent differs from the stored one in the first two cases, "R" against "TC" and the
    // reverse, so a server that merely echoed the argument would fail. With no row there is
    // nothing to report: position 2 is absent from the reply and the caller's value stays.
    for (const Case& c : {Case{"0000000001", "R", 1, "TC"}, Case{"0000000002", "TC", 1, "R"},
                          Case{"", "TC", 0, nullptr}, Case{"9999999999", "R", 0, nullptr}}) {
        const auto reply =
            client_->Call("GetItBem", {Txt("01"), Txt(c.Number), Txt(c.KindIn)}, {2});
        EXPECT_EQ(plat::DecodeDataPacket(reply.Value.Packet()).Rows.size(), c.Rows) << c.Number;
        if (c.KindOut)
            EXPECT_EQ(reply.ByRef.at(2).Text(), c.KindOut) << c.Number;
        else
            EXPECT_EQ(reply.ByRef.count(2), 0u) << c.Number;
    }
    auto item = client_->Load("GetItBem", {Txt("01"), Txt("0000000001"), Txt("")}, {2});
    // The field count pins the shape of the packet: a column added or dropped fails here even when
    // no test reads it by name.
    EXPECT_EQ(item->FieldCount(), 43);
    EXPECT_EQ(item->FieldByName("CDGRUPOITCNOVO").AsString(), "000001");
    EXPECT_EQ(item->FieldByName("NMGRUPONOVO").AsString(), "Edificações");
    EXPECT_EQ(item->FieldByName("IDSIMULOPERABEM").AsString(), "R");
}

TEST_P(Reads, AssetLookupsAnswerOneRowForAnExistingAsset) {
    auto all = client_->Load("PesqBemAtivo", {Txt("01"), Txt("T")});
    EXPECT_EQ(all->RecordCount(), 40);
    auto one = client_->Load("PesqBemAtivo", {Txt("01"), Txt("PAT-01-000002")});
    ASSERT_EQ(one->RecordCount(), 1);
    EXPECT_EQ(one->FieldCount(), 20);
    EXPECT_EQ(one->FieldByName("CDBEMATIVO").AsString(), "0000000002");
    EXPECT_EQ(one->FieldByName("NMTIPODEPREC").AsString(), "Normal");
    EXPECT_DOUBLE_EQ(one->FieldByName("VRFALTADEPBEM").AsFloat(),
                     one->FieldByName("VRINIDEPBEM").AsFloat() -
                         one->FieldByName("VRJADEPBEMATIVO").AsFloat());
    auto remaining = client_->Load("GetBemAtiv", {Txt("01"), Txt("0000000002")});
    ASSERT_EQ(remaining->RecordCount(), 1);
    EXPECT_EQ(remaining->FieldCount(), 8);
    auto counters = client_->Load("GetDeprBem", {Txt("0000000002"), Txt("01")}, {0});
    ASSERT_EQ(counters->RecordCount(), 1);
    EXPECT_EQ(counters->FieldByName("QTMESJADEPBEM").AsFloat(),
              one->FieldByName("QTMESDEPBEM").AsFloat() -
                  remaining->FieldByName("QTMESFALTADBEM").AsFloat());
    // Both books and the dates, as the projection takes them.
    auto figures = client_->Load("GetFigBemAtiv", {Txt("01"), Txt("0000000002")});
    ASSERT_EQ(figures->RecordCount(), 1);
    EXPECT_EQ(figures->FieldByName("CDGRUPOBEM").AsString(),
              one->FieldByName("CDGRUPOBEM").AsString());
    EXPECT_EQ(figures->FieldByName("DTINIDEPRECBEM").AsDateTime(),
              one->FieldByName("DTINIDEPRECBEM").AsDateTime());
    for (const char* f : {"VRFALTADEPBEM", "QTMESFALTADBEM", "VRFALTDEPBEMFIS", "QTMESFALTDBEMFIS",
                          "VRTXANODEPBEMFI", "QTMESDEPBEMFISC"})
        EXPECT_EQ(figures->FieldByName(f).AsFloat(), remaining->FieldByName(f).AsFloat()) << f;
    EXPECT_EQ(figures->FieldByName("QTMESJADEPBEM").AsFloat(),
              counters->FieldByName("QTMESJADEPBEM").AsFloat());
    auto patrimony = client_->Load("GetCdPatrBem", {Txt("01"), Txt("0000000002")});
    EXPECT_EQ(patrimony->FieldByName("CDPATRIBEMATIVO").AsString(), "PAT-01-000002");
}

TEST_P(Reads, OperationTypesByListAndByCode) {
    EXPECT_EQ(
        Column(*client_->Load("GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}), "CDTIPOOPERBEM"),
        (std::vector<std::string>{"000006", "000007", "000009"}));
    auto one = client_->Load("GetTipoOperac", {Txt("2"), Txt("01"), Txt("000009")});
    ASSERT_EQ(one->RecordCount(), 1);
    EXPECT_EQ(one->FieldByName("IDTIPOOPERBEM").AsString(), "09");
    // Mode "1" lists and "2" looks up one code; another mode must raise an error. ErrorOf gives ""
    // on success, so any message passes.
    EXPECT_NE(ErrorOf([&] { client_->Call("GetTipoOperac", {Txt("3"), Txt("01"), Txt("")}); }), "");
}

TEST_P(Reads, LinesAndEntriesOfTheOperationOnScreen) {
    auto lines =
        client_->Load("GetEspecItCapaOper", {Txt("01"), Txt("0000000002"), Txt("0000000002")});
    EXPECT_EQ(Column(*lines, "CDESPECIFICABEM"), (std::vector<std::string>{"000001", "000003"}));
    lines->First();
    EXPECT_EQ(lines->FieldByName("IDESPECIFICABEM").AsString(), "01");
    EXPECT_EQ(lines->FieldByName("NMESPECIFICABEM").AsString(), "Data do laudo");
    EXPECT_EQ(lines->FieldByName("DTESPECITCAPAOP").AsDateTime(),
              plat::TClock::Today().AddDays(-4));
    // The entries are asked by the operation's date as the platform writes it, and its asset.
    const std::string date = plat::DateToText(plat::TClock::Today().AddDays(-10));
    auto entries = client_->Load("GetCtblItCapaOper", {Txt("01"), Txt(date), Txt("0000000005")});
    EXPECT_EQ(Column(*entries, "NRSEQCTBLITCAPA"), (std::vector<std::string>{"001", "002"}));
    entries->First();
    EXPECT_EQ(entries->FieldByName("NMCONTCTBL").AsString(), "Imobilizado - máquinas");
    EXPECT_EQ(entries->FieldByName("DSHISTPADR").AsString(),
              "Transferência entre grupos do imobilizado");
    // A date that cannot be read is an error, unlike an empty one, which finds no entries
    // (EntriesWithoutDate below).
    EXPECT_NE(
        ErrorOf([&] {
            client_->Call("GetCtblItCapaOper", {Txt("01"), Txt("32/13/2020"), Txt("0000000005")});
        }),
        "");
}

struct EmptyCase {
    const char* Name;
    const char* Method;
    std::vector<TRemoteValue> Args;
    std::vector<std::size_t> ByRef;
};

class NothingFound : public testing::TestWithParam<std::tuple<TProduct, EmptyCase>> {};

TEST_P(NothingFound, IsAnEmptyPacketNotAnError) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 5);
    const auto reply = client.Call(c.Method, c.Args, c.ByRef);
    // Stops here if the reply is no packet, since the next line decodes it as one.
    ASSERT_TRUE(reply.Value.IsPacket());
    EXPECT_TRUE(plat::DecodeDataPacket(reply.Value.Packet()).Rows.empty());
    // This holds even for the methods called with a by-reference argument: when nothing is found,
    // no value is sent back for it.
    EXPECT_TRUE(reply.ByRef.empty());
}

const EmptyCase kEmptyCases[] = {
    {"ListOfUnknownCompany", "GetTransContabil", {Txt("77"), Empty(), Empty(), Txt("T")}, {3}},
    {"ItemOfNewHeader", "GetItBem", {Txt("01"), Txt(""), Txt("TC")}, {2}},
    {"PatrimonyOfNoAsset", "GetCdPatrBem", {Txt("01"), Txt("")}, {}},
    {"UnknownType", "GetTipoOperac", {Txt("2"), Txt("01"), Txt("000099")}, {}},
    {"UnknownPatrimony", "PesqBemAtivo", {Txt("01"), Txt("NAO-EXISTE")}, {}},
    {"RemainingOfUnknownAsset", "GetBemAtiv", {Txt("01"), Txt("0000099999")}, {}},
    {"CountersOfUnknownAsset", "GetDeprBem", {Txt("0000099999"), Txt("01")}, {0}},
    {"FiguresOfUnknownAsset", "GetFigBemAtiv", {Txt("01"), Txt("0000099999")}, {}},
    {"LinesOfUnknownItem",
     "GetEspecItCapaOper",
     {Txt("01"), Txt("0000000001"), Txt("0000009999")},
     {}},
    {"EntriesOfAnotherDay",
     "GetCtblItCapaOper",
     {Txt("01"), Txt("01/01/2001"), Txt("0000000005")},
     {}},
    {"EntriesWithoutDate", "GetCtblItCapaOper", {Txt("01"), Txt(""), Txt("0000000005")}, {}},
};

INSTANTIATE_TEST_SUITE_P(Products, NothingFound,
                         testing::Combine(zeptest::BothProducts(), testing::ValuesIn(kEmptyCases)),
                         zeptest::ProductCaseName());
// Without an instantiation gtest would run none of the Reads tests. They have no case table, so
// the product alone names them.
INSTANTIATE_TEST_SUITE_P(Products, Reads, zeptest::BothProducts(), ProductName);

} // namespace
