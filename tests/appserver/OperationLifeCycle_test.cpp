// An operation's whole life over TCP against the real server, every call checked against the
// contract as the screens make it: a transfer created, given its especificação lines and a value,
// processed, given balanced entries, posted, refused cancelling while its lot is released,
// cancelled once the lot is reopened, and cancelled; then a fiscal revaluation processed and
// cancelled. The asset ends exactly as it began.

#include "appserver/Admin.h"
#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "appserver/detail/AccountingLot.h"
#include "appserver/detail/Wordings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Format.h"
#include "platform/net/NetConnection.h"
#include "server/ServerContract.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zeptest;
using plat::Arg;
using plat::PacketArg;
using plat::Ref;
using plat::TClientDataSet;
using plat::TValue;
using zep::server::TProduct;

namespace {

class LifeCycle : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        db_ = std::make_unique<TTestDatabase>(GetParam());
        conn_ = MigrateAndSeed(*db_, 12, 1, kTestPassword);
        server_ = std::make_unique<TServerProcess>(ZEP_SERVER_BINARY, *db_);
        server_->SetPassword(kTestPassword);
        net_.SetToken(server_->Login());
        net_.SetServerName(std::string(zep::kServerName));
        net_.SetHost("127.0.0.1");
        net_.SetPort(server_->Port());
    }

    plat::TRemoteValue Call(std::string_view method, std::vector<plat::TArg> args) {
        return zep::CallServer(net_, method, std::move(args));
    }
    std::unique_ptr<TClientDataSet> Load(std::string_view method, std::vector<plat::TArg> args) {
        auto ds = std::make_unique<TClientDataSet>(std::string(method));
        ds->SetData(Call(method, std::move(args)).Packet());
        return ds;
    }
    /// The asset's stored row, as one text.
    std::string Asset(const std::string& code) {
        // Every column goes into the text, so comparing two of these texts detects a change in a
        // column no test names. An asset that is not found gives an empty text.
        std::string out;
        conn_->QueryEach("SELECT * FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = ?",
                         {TValue(code)}, [&](const zep::server::TRow& r) {
                             for (const TValue& v : r)
                                 out += plat::ValueToText(v) + "|";
                         });
        return out;
    }
    // Asks the server's own list rather than the table. The range is today to today, which finds
    // the operations of Create because it dates them today. A number missing from the list gives
    // an empty text, which matches no situation.
    std::string Situation(const std::string& number) {
        std::string kind = "TC";
        const plat::TDateTime today = plat::TClock::Today();
        auto list = Load("GetTransContabil", {Arg("01"), Arg(today), Arg(today), Ref(kind)});
        return list->Locate("NRSEQCAPAOPEBEM", {TValue(number)})
                   ? list->FieldByName("IDSITCAPAOPER").AsString()
                   : std::string();
    }

    /// Creates a pending operation of the asset through SetTransContabil, as the screen does:
    /// numbers drawn, header and item posted into empty datasets and their changes sent.
    std::string Create(const std::string& asset, const std::string& type,
                       const std::string& closing,
                       const std::function<void(TClientDataSet&)>& fillItem) {
        std::string kind = "TC", none;
        // The list is asked for from today to yesterday. A range that ends before it starts holds
        // no day, so only the fields come back.
        const plat::TDateTime today = plat::TClock::Today();
        // An empty list and an empty item give the datasets with their fields.
        auto headers =
            Load("GetTransContabil", {Arg("77"), Arg(today), Arg(today.AddDays(-1)), Ref(kind)});
        auto items = Load("GetItBem", {Arg("01"), Arg(""), Ref(none)});
        // Both numbers are drawn before any row is filled, because the operation's number goes
        // into the header and the item alike and ties them together.
        const std::string number = Call("PrxCapaOperaBem", {Arg("01"), Arg("R")}).Text();
        const std::string item = Call("PrxItCapaOperaBem", {Arg("01"), Arg("R"), Arg("")}).Text();
        headers->Append();
        headers->FieldByName("CDEMPRESA").SetAsString("01");
        headers->FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
        headers->FieldByName("DTCAPAOPEBEM").SetAsDateTime(today);
        headers->FieldByName("CDTIPOOPERBEM").SetAsString(type);
        headers->FieldByName("CDMOTIVOOPER").SetAsString("000001");
        headers->FieldByName("CDOPERESPOPERA").SetAsString("000000000002");
        // The tests create two types: 000009 gets 09 here, and 000006 falls to the other branch
        // and gets 06.
        headers->FieldByName("IDIDENTCAPAOPER").SetAsString(type == "000009" ? "09" : "06");
        headers->FieldByName("IDSITCAPAOPER").SetAsString("1");
        headers->FieldByName("IDTIPOFECHAOPER").SetAsString(closing);
        headers->Post();
        items->Append();
        items->FieldByName("CDEMPRESA").SetAsString("01");
        items->FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
        items->FieldByName("NRSEQITCAPAOPE").SetAsString(item);
        items->FieldByName("IDSIMULOPERABEM").SetAsString("R");
        items->FieldByName("CDBEMATIVO").SetAsString(asset);
        // Runs between Append and Post, so the caller sets its own fields while the new row is
        // still open. It must not post the row itself.
        fillItem(*items);
        items->Post();
        std::string setKind = type == "000009" ? "TC" : "R";
        // Header and item go in one call, each as the changes made since its empty dataset was
        // loaded.
        Call("SetTransContabil",
             {PacketArg(headers->Delta()), PacketArg(items->Delta()), Ref(setKind)});
        // Kept for the calls that need the item's number after creation, such as those for the
        // especificação lines and the entries. Each further Create replaces it.
        item_ = item;
        return number;
    }
    // SetProcessar and SetContabilizar take the same five arguments, so one list serves both.
    std::vector<plat::TArg> Step(const std::string& number) {
        return {Arg("01"), Arg(""), Arg(number), Arg("R"), Arg("000000000002")};
    }
    // The tests pass the same closing letter the operation was created with: C for the transfer
    // and F for the fiscal revaluation.
    void Cancel(const std::string& number, const char* closing) {
        std::string kind = "R"; // as the list left it: the stored header decides
        Call("SetCancelar",
             {Arg("01"), Arg(number), Arg("R"), Arg("000000000002"), Arg(closing), Ref(kind)});
        EXPECT_EQ(kind, "R") << "the kind comes back unchanged";
    }
    // Answers S for a released lot and N otherwise. N also comes back before the month's first
    // posting.
    std::string LotReleased() {
        auto lot =
            Load("GetVerificaSitlote", {Arg("01"), Arg("0000000010"),
                                        Arg(zep::server::detail::LotMonth(plat::TClock::Today()))});
        return lot->FieldByName("RESULTADO").AsString();
    }

    // Members are destroyed in reverse order, so the client goes first, then the server process,
    // then the connection, and the database object they all depend on goes last. Keep this order
    // when adding members.
    std::unique_ptr<TTestDatabase> db_;
    std::unique_ptr<zep::server::TDatabase> conn_;
    std::unique_ptr<TServerProcess> server_;
    plat::TNetConnection net_;
    std::string item_;
};

// The situation goes 1, 2, 4 and back through 2 to 1. Each step depends on the one before, so the
// calls cannot be reordered.
TEST_P(LifeCycle, ATransferGoesThroughEverySituationAndTheAssetEndsAsItBegan) {
    const std::string asset = "0000000010";
    const std::string before = Asset(asset);
    // The rate follows from the months: 1200 / 300 = 4 percent a year, the same relation the
    // revaluation test computes.
    const std::string number = Create(asset, "000009", "C", [](TClientDataSet& i) {
        i.FieldByName("CDGRUPOITCNOVO").SetAsString("000001");
        i.FieldByName("CDTIPDEPITCNOVO").SetAsString("000001");
        i.FieldByName("QTMESDEPITCNOVO").SetAsFloat(300);
        i.FieldByName("VRTAXDEPITCNOVO").SetAsFloat(4);
    });
    EXPECT_EQ(Situation(number), "1");

    // Especificação lines: loaded for the type, one given its text.
    Call("SetCarregaEspec",
         {Arg("000009"), Arg("01"), Arg(number), Arg(item_), Arg("000000000001")});
    auto lines = Load("GetEspecItCapaOper", {Arg("01"), Arg(number), Arg(item_)});
    // Edit below needs a current row, so a missing line must end the test here.
    ASSERT_EQ(lines->RecordCount(), 1);
    lines->Edit();
    lines->FieldByName("DSESPECITCAPAOP").SetAsString("Processo 42/2026");
    lines->Post();
    Call("SetEspecOperaBem", {PacketArg(lines->Delta())});

    Call("SetProcessar", Step(number));
    EXPECT_EQ(Situation(number), "2");
    // Without this check, the final comparison with the starting row could pass even if processing
    // had changed nothing.
    EXPECT_NE(Asset(asset), before);
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT CDGRUPOBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                             "CDBEMATIVO = ?",
                             {TValue(asset)})
                  ->at(0)
                  .Text(),
              "000001");

    // Balanced entries, then the posting into the month's new lot.
    const std::string date = plat::DateToText(plat::TClock::Today());
    // The loaded dataset supplies the fields for the entries appended next.
    auto entries = Load("GetCtblItCapaOper", {Arg("01"), Arg(date), Arg(asset)});
    // One debit (D) and one credit (C) of equal value, so the two sides balance. The order numbers
    // 001 and 002 keep the two rows apart.
    for (const auto& [order, side, account, history] :
         {std::tuple{"001", "D", "1.2.3.01.0002", "0001"},
          std::tuple{"002", "C", "1.2.3.01.0001", "0001"}}) {
        entries->Append();
        entries->FieldByName("CDEMPRESA").SetAsString("01");
        entries->FieldByName("IDSIMULOPERABEM").SetAsString("R");
        entries->FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
        entries->FieldByName("NRSEQITCAPAOPE").SetAsString(item_);
        entries->FieldByName("NRSEQCTBLITCAPA").SetAsString(order);
        entries->FieldByName("IDTIPOOPERCONT").SetAsString(side);
        entries->FieldByName("CDCONTCTBL").SetAsString(account);
        entries->FieldByName("CDHISTPADR").SetAsString(history);
        // Three decimals on purpose: the lot lines are later looked up as 1234.57, so this value
        // must be rounded up to the cent on its way there and not cut to 1234.56.
        entries->FieldByName("VRCONTCTBLITC").SetAsFloat(1234.565);
        entries->Post();
    }
    Call("SetCtblItCapaoper", {PacketArg(entries->Delta())});
    EXPECT_EQ(LotReleased(), "N");
    Call("SetContabilizar", Step(number));
    EXPECT_EQ(Situation(number), "4");
    // Two lines, one for each entry. The condition on the value also proves the rounding, since a
    // line stored with another amount would not be counted.
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = ? AND "
                             "VRITLOTECTBL = 1234.57",
                             {TValue(number)})
                  ->at(0)
                  .Float(),
              2);

    // Released, the lot keeps its lines; reopened, the posting can be cancelled.
    const std::string month = plat::DateTimeToIso(plat::TClock::Today()).substr(0, 7);
    // Changes the lot through the test's own connection, not through a call. The running server
    // has to notice it in the database, which the next line confirms.
    zep::server::SetLotReleased(*conn_, "01", month, true, "000000000001");
    EXPECT_EQ(LotReleased(), "S");
    const std::string refusal = ErrorOf([&] {
        Call("SetCancelaContabiliza", {Arg("01"), Arg(number), Arg("R"), Arg("000000000002")});
    });
    // Compares with the server's own table of wordings, so rewording the message there does not
    // break this test.
    EXPECT_NE(refusal.find(zep::server::detail::Wording("LOTE_LIB")), std::string::npos) << refusal;
    zep::server::SetLotReleased(*conn_, "01", month, false, "000000000001");
    Call("SetCancelaContabiliza", {Arg("01"), Arg(number), Arg("R"), Arg("000000000002")});
    // Back to 2 and not to 1: cancelling the posting takes away the lot lines but leaves the
    // operation processed. The processing has its own cancellation below.
    EXPECT_EQ(Situation(number), "2");
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = ?",
                             {TValue(number)})
                  ->at(0)
                  .Float(),
              0);

    Cancel(number, "C");
    EXPECT_EQ(Situation(number), "1");
    EXPECT_EQ(Asset(asset), before);
}

// Halves the value still to depreciate in the fiscal books and keeps the remaining months, then
// checks that only the fiscal side moved.
TEST_P(LifeCycle, AFiscalRevaluationIsProcessedAndCancelledAndTheAssetEndsAsItBegan) {
    const std::string asset = "0000000011";
    const std::string before = Asset(asset);
    auto figures = Load("GetBemAtiv", {Arg("01"), Arg(asset)});
    const double left = figures->FieldByName("QTMESFALTDBEMFIS").AsFloat();
    // A remaining value of 1000 becomes 500. Both this and the months are read before the
    // operation exists, so figures also serves as the state to compare with afterwards.
    const double value = figures->FieldByName("VRFALTDEPBEMFIS").AsFloat() / 2;
    const std::string number = Create(asset, "000006", "F", [&](TClientDataSet& i) {
        i.FieldByName("QTMESDEPITCNOVO").SetAsFloat(left);
        i.FieldByName("VRFALTADEPNOVO").SetAsFloat(value);
        // The yearly percentage that uses up the value in the remaining months: 60 months give
        // 1200 / 60 = 20. With no months left the rate is 0, which avoids dividing by zero.
        i.FieldByName("VRTAXDEPITCNOVO").SetAsFloat(left > 0 ? 1200 / left : 0);
    });
    auto flags = Load("BloqNDeprec", {Arg("01"), Arg(asset)});
    EXPECT_EQ(flags->FieldByName("IDDEPRECIAFISC").AsString(), "S");

    Call("SetProcessar", Step(number));
    EXPECT_EQ(Situation(number), "2");
    auto after = Load("GetBemAtiv", {Arg("01"), Arg(asset)});
    // The halved value has been stored and read back, so the comparison allows for the last bits
    // of a floating-point number.
    EXPECT_DOUBLE_EQ(after->FieldByName("VRFALTDEPBEMFIS").AsFloat(), value);
    // The accounting books are not touched by a fiscal revaluation.
    EXPECT_EQ(after->FieldByName("VRFALTADEPBEM").AsFloat(),
              figures->FieldByName("VRFALTADEPBEM").AsFloat());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // broken invariants.
    EXPECT_EQ(zep::server::CheckInvariants(*conn_), std::vector<std::string>{});

    Cancel(number, "F");
    EXPECT_EQ(Situation(number), "1");
    EXPECT_EQ(Asset(asset), before);
}

// Each test runs once for each product, with a database and server of its own. SetUp skips a
// product that is not to be tested.
INSTANTIATE_TEST_SUITE_P(Products, LifeCycle, BothProducts(), ProductName);

} // namespace
