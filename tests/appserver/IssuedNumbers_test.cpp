// Only numbers the server issued can be stored, so no client can break the numbering.

#include "tests/appserver/LineFixture.h"
#include "tests/appserver/TestServer.h"

#include "appserver/Codes.h"
#include "appserver/Schema.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"

#include <gtest/gtest.h>

using namespace zeptest;
using zep::server::TProduct;

namespace {

// Each case runs once per product with a client of its own. Draw asks the server for numbers and
// Store sends them back inside a transfer, so a case can mix numbers that were drawn with numbers
// that were not and compare the refusal or the next draw.
class IssuedNumbers : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 20);
    }

    // The method name decides the argument list: "PrxCapaOperaBem" takes two texts, any other
    // method gets a third, empty one. The std::string makes the comparison one of characters, not
    // of pointers.
    std::string Draw(const char* method) {
        return client_
            ->Call(method, method == std::string("PrxCapaOperaBem")
                               ? std::vector<plat::TRemoteValue>{Txt("01"), Txt("R")}
                               : std::vector<plat::TRemoteValue>{Txt("01"), Txt("R"), Txt("")})
            .Value.Text();
    }

    // Stores one new transfer with these numbers; the refusal's message, or "".
    std::string Store(const std::string& number, const std::string& item,
                      const std::string& asset) {
        // The layouts give both the width of each row and, through FieldIndex, the position of
        // each field, so rows and lookups agree.
        const auto h = zep::HeaderLayout();
        const auto i = zep::ItemLayout();
        plat::TDataPacket headers{zep::HeaderFieldDefs(), {}}, items{zep::ItemFieldDefs(), {}};
        headers.Rows.emplace_back(h.size());
        items.Rows.emplace_back(i.size());
        auto set = [](const std::vector<zep::TRecordField>& l, std::vector<plat::TValue>& row,
                      const char* name, plat::TValue v) {
            // The index is used unchecked, so every name listed below must exist in the layout
            // passed with it.
            row[static_cast<std::size_t>(zep::FieldIndex(l, name))] = std::move(v);
        };
        // These references stay valid only while no further row is added to either packet.
        auto& hr = headers.Rows.back();
        auto& ir = items.Rows.back();
        // Fields not listed keep the default value they got when the row was sized.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, plat::TValue>>{
                 {"CDEMPRESA", plat::TValue("01")},
                 {"NRSEQCAPAOPEBEM", plat::TValue(number)},
                 {"DTCAPAOPEBEM", plat::TValue(plat::TClock::Today())},
                 {"CDTIPOOPERBEM", plat::TValue("000009")},
                 {"CDMOTIVOOPER", plat::TValue("000001")},
                 {"CDOPERESPOPERA", plat::TValue("000000000002")},
                 {"IDSITCAPAOPER", plat::TValue("1")},
                 {"IDIDENTCAPAOPER", plat::TValue("09")},
                 {"IDTIPOFECHAOPER", plat::TValue("C")}})
            set(h, hr, name, value);
        // The item repeats the header's company and operation number, so a wrong number reaches
        // the server in both packets.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, plat::TValue>>{
                 {"CDEMPRESA", plat::TValue("01")},
                 {"NRSEQCAPAOPEBEM", plat::TValue(number)},
                 {"NRSEQITCAPAOPE", plat::TValue(item)},
                 {"CDBEMATIVO", plat::TValue(asset)},
                 {"QTITCAPAOPEANTE", plat::TValue(1.0)},
                 {"QTITCAPAOPENOVO", plat::TValue(1.0)},
                 {"VRITCAPAOPERA", plat::TValue(0.0)},
                 {"IDSIMULOPERABEM", plat::TValue("R")},
                 {"CDGRUPOITCANTE", plat::TValue("000001")},
                 {"CDGRUPOITCNOVO", plat::TValue("000005")},
                 {"QTMESDEPITCANTE", plat::TValue(120.0)},
                 {"VRTAXDEPITCANTE", plat::TValue(10.0)},
                 {"CDTIPDEPITCANTE", plat::TValue("000001")},
                 {"CDTIPDEPITCNOVO", plat::TValue("000001")},
                 {"VRFALTADEPANTE", plat::TValue(1000.0)},
                 {"QTMESDEPITCNOVO", plat::TValue(60.0)},
                 {"VRTAXDEPITCNOVO", plat::TValue(20.0)}})
            set(i, ir, name, value);
        // An accepted store gives "", which the cases test for. The {2} is the zero-based position
        // of the argument passed by reference, here "TC".
        return ErrorOf([&] {
            client_->Call("SetTransContabil",
                          {Pkt(plat::EncodeDataPacket(headers)), Pkt(plat::EncodeDataPacket(items)),
                           Txt("TC")},
                          {2});
        });
    }

    std::unique_ptr<TModuleClient> client_;
};

TEST_P(IssuedNumbers, OnlyNumbersTheServerIssuedAreStored) {
    const std::string number = Draw("PrxCapaOperaBem"), item = Draw("PrxItCapaOperaBem");
    struct Case {
        std::string Number, Item, Refusal;
    };
    // The first two cases spoil one number and keep the other as drawn, so the message shows which
    // was refused. The last two break the form: five digits only, then ten characters with a
    // letter among them.
    const Case refused[] = {
        {"9999999999", item, "número de operação não emitido pelo servidor"},
        {number, "9999999999", "número de item não emitido pelo servidor"},
        {"12345", item, "número de operação não emitido pelo servidor"},
        {"00000000x1", item, "número de operação não emitido pelo servidor"},
    };
    // An accepted store fails here too, since the refusal cannot be found in an empty text.
    for (const Case& c : refused) {
        const std::string error = Store(c.Number, c.Item, "0000000011");
        EXPECT_NE(error.find(c.Refusal), std::string::npos) << c.Number << " " << error;
    }
    // The drawn pair must still be usable after the four refusals. If the number was 0000000021,
    // the next draw must give 22.
    EXPECT_EQ(Store(number, item, "0000000011"), "");
    // The numbering goes on as before: nothing pushed it.
    EXPECT_EQ(std::stoll(Draw("PrxCapaOperaBem")), std::stoll(number) + 1);
}

// A client that stores the next number of the block before it is drawn does not make the draw
// hand out a stored number.
TEST_P(IssuedNumbers, ANumberStoredAheadOfItsDrawIsPassedOver) {
    const std::string number = Draw("PrxCapaOperaBem"), item = Draw("PrxItCapaOperaBem");
    // With 0000000021 drawn, 0000000022 is stored undrawn, and the next draw must give 0000000023.
    // The item number goes the same way.
    const std::string ahead = zep::server::ZeroPad(std::stoll(number) + 1, 10);
    const std::string aheadItem = zep::server::ZeroPad(std::stoll(item) + 1, 10);
    // Stops the case on a refusal, because without the stored pair there is nothing for the draws
    // to pass over.
    ASSERT_EQ(Store(ahead, aheadItem, "0000000012"), "");
    EXPECT_EQ(Draw("PrxCapaOperaBem"), zep::server::ZeroPad(std::stoll(number) + 2, 10));
    EXPECT_EQ(Draw("PrxItCapaOperaBem"), zep::server::ZeroPad(std::stoll(item) + 2, 10));
}

// Block ends and stored numbers that are round (100000 has a shorter text in exponent form) are
// written as the integers the counter columns hold: the numbering goes on across them, up to the
// last ten-digit number, and the counters' synchronisation takes them too.
TEST_P(IssuedNumbers, TheNumberingGoesOnAcrossRoundNumbers) {
    auto& db = client_->Db();
    // Taken from the default settings so that the start of each block follows a change of its
    // size.
    const int block = zep::server::TServerSettings().NumberBlock;
    for (const long long edge : {100000LL, 1000000LL, 9999999999LL}) {
        SCOPED_TRACE(edge);
        // Puts the counter one block short of the edge. Were the block 20, the edge 100000 would
        // start from 99980 and the first draw would be 99981.
        db.Exec("UPDATE SEQNUMERO SET NRULTSEQNUMERO = " + std::to_string(edge - block) +
                    " WHERE CDEMPRESA = '01' AND IDSEQNUMERO = 'C'",
                {});
        // Another process, whose first draw reserves the block that ends on the edge.
        TModuleClient other(*client_, {});
        // Draws through the second client, which is made anew for each edge after the update and
        // so holds no block reserved earlier.
        auto draw = [&] {
            return other.Call("PrxCapaOperaBem", {Txt("01"), Txt("R")}).Value.Text();
        };
        // One draw past the edge makes the server reserve another block from the round counter.
        // The last edge has no ten-digit successor, so the loop stops on it.
        const long long last = std::min(edge + 1, 9999999999LL);
        for (long long n = edge - block + 1; n <= last; ++n) {
            // Ends at the first wrong number, as all later ones would be off as well.
            ASSERT_EQ(draw(), zep::server::ZeroPad(n, 10));
        }
        // The loop has used up 9999999999, so one more draw must be refused rather than wrap or
        // grow to eleven digits.
        if (edge == 9999999999LL) {
            EXPECT_EQ(ErrorOf([&] { draw(); }), "Numeração esgotada para a empresa 01.");
        }
    }
    // These operations go straight into the database, without a draw, so the synchronisation has
    // to cope with round stored numbers by itself.
    for (const char* stored : {"0000100000", "0001000000"}) {
        InsertOperation(db, {stored, "0000000011"});
        EXPECT_EQ(ErrorOf([&] { zep::server::SyncCounters(db); }), "") << stored;
    }
    // The loop above set and drew only the 'C' counter, so this value comes from the inserts and
    // synchronisation. It must be the larger stored number, as plain digits without an exponent.
    EXPECT_EQ(QueryText(db, "SELECT NRULTSEQNUMERO FROM SEQNUMERO WHERE CDEMPRESA = '01' AND "
                            "IDSEQNUMERO = 'I'"),
              "1000000");
}

// The TEST_P bodies run only through this instantiation, once for each product.
INSTANTIATE_TEST_SUITE_P(Products, IssuedNumbers, BothProducts(), ProductName);

} // namespace
