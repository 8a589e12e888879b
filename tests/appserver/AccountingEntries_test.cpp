// Accounting entries over the server: the lookups of accounts and histories, the validations'
// row counts, the read of an operation's entries and the write of their changes.

#include "tests/appserver/LineFixture.h"

#include "platform/data/Format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace zeptest;
using plat::TClientDataSet;
using plat::TRemoteValue;
using plat::TValue;
using zep::server::TProduct;

namespace {

// A processed transfer with a debit and a credit; another processed transfer with a debit on the
// account the first credits; a processed revaluation; a posted transfer; a pending transfer that
// keeps the entries of a cancelled processing. And a history linked to no account.
void SeedEntries(TModuleClient& c) {
    auto& db = c.Db();
    // The values are the operation's number, its asset, its type and its state: '2' is processed,
    // '4' posted and '1' pending. The tests read entries by asset and check them by number, so
    // 0000000008 and 0000000902 belong together.
    InsertOperation(db, {"0000000902", "0000000008", "000009", "2"});
    InsertEntry(db, "0000000902", "001", "D", "1.2.3.01.0002", "0001", 100);
    InsertEntry(db, "0000000902", "002", "C", "1.2.3.01.0001", "0001", 100);
    InsertOperation(db, {"0000000903", "0000000009", "000009", "2"});
    // Same account as the credit of 0000000902, but on the debit side of another operation. A
    // validation that ignored the side or the operation would count it and answer one row too
    // many.
    InsertEntry(db, "0000000903", "001", "D", "1.2.3.01.0001", "0001", 50);
    InsertOperation(db, {"0000000904", "0000000010", "000006", "2"});
    InsertOperation(db, {"0000000905", "0000000011", "000009", "4"});
    InsertEntry(db, "0000000905", "001", "D", "1.2.3.01.0002", "0001", 70);
    InsertOperation(db, {"0000000906", "0000000012", "000009", "1"});
    InsertEntry(db, "0000000906", "001", "D", "1.2.3.01.0002", "0001", 80);
    // With both side flags on and no account linked, this history is offered for debits and
    // credits whatever the account, which is why 0009 ends the history lists below.
    db.Exec("INSERT INTO HISTPADR (CDEMPRESA, CDHISTPADR, DSHISTPADR, IDDEBHISTPADR, "
            "IDCREHISTPADR) VALUES ('01', '0009', 'Histórico livre', 'S', 'S')",
            {});
}

// Collects the codes in the order the server sent them and leaves the dataset at its end, so a
// caller that then wants the first row has to call First again.
std::vector<std::string> FirstColumn(TClientDataSet& ds) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.Fields(0).AsString());
    return out;
}

// ---- lookups and validations: the lists as the screen offers them, and the validations' row
// counts (none: not registered or not allowed; one: accepted; a row more for each entry of the
// operation already using it), asked while a new entry is typed and while one is edited.

struct CountCase {
    const char* Name;
    const char* Method;
    std::vector<TRemoteValue> Args;
    // The expected first column, repeats included: a code already used by one entry is listed
    // twice.
    std::vector<std::string> Codes;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.Name;
}

class EntryLookups : public testing::TestWithParam<std::tuple<TProduct, CountCase>> {};

TEST_P(EntryLookups, AnswerWithTheRowsTheScreenCounts) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    SeedEntries(client);
    auto rows = client.Load(c.Method, c.Args);
    // The whole list is compared, so a missing, extra or reordered row fails as well as a wrong
    // code.
    EXPECT_EQ(FirstColumn(*rows), c.Codes);
    // Some answers have a single column or no row, and then there is no name to look at.
    if (!c.Codes.empty() && rows->FieldCount() > 1) {
        rows->First();
        EXPECT_FALSE(rows->Fields(1).AsString().empty()) << "the name comes with the code";
    }
}

// The default of the helpers below. The tables of cases are built from it during static
// initialization, which follows the order of definition within a file, so it has to stay above
// them.
const std::string kOp = "0000000902";

// Builds the arguments shared by the account and history calls. The number goes twice because an
// operation and its item carry the same one here. Side("D", {"1.2.3.01.0002", "0001"}) gives 01,
// D, 0000000902, 0000000902, the account and the history.
std::vector<TRemoteValue> Side(const char* side, std::vector<const char*> more = {},
                               const std::string& op = kOp) {
    std::vector<TRemoteValue> args{Txt("01"), Txt(side), Txt(op), Txt(op)};
    for (const char* m : more)
        args.push_back(Txt(m));
    return args;
}

// No side is passed: an order is unique among all the entries of the operation, debits and credits
// alike.
std::vector<TRemoteValue> Order(const char* order, const std::string& op = kOp) {
    return {Txt("01"), Txt(op), Txt(op), Txt(order)};
}

// Nothing in the arguments tells a new entry from an edited one; the caller judges by the count.
// Debit account 1.2.3.01.0002 is used by entry 001, so it answers two rows, one for being allowed
// and one for the use, which is too many for a new debit. Credit account 1.2.3.01.0001 also
// answers two, but for entry 002 the second row is its own use. Orders count differently: a free
// one such as "7" answers no row and a taken one answers one. Codes come back padded, "9" as 0009.
const CountCase kCountCases[] = {
    {"Accounts_Debit",
     "GetContCtbl",
     Side("D"),
     {"1.2.3.01.0001", "1.2.3.01.0002", "3.1.1.01.0001"}},
    {"Accounts_Credit",
     "GetContCtbl",
     Side("C"),
     {"1.2.3.01.0001", "1.2.3.01.0002", "1.2.3.09.0001", "4.1.1.01.0001"}},
    {"Accounts_NoSide", "GetContCtbl", Side(""), {}},
    {"Accounts_UnknownCompany", "GetContCtbl", {Txt("77"), Txt("D"), Txt(kOp), Txt(kOp)}, {}},
    {"Histories_DebitOfMachinery",
     "GetHistPadr",
     Side("D", {"1.2.3.01.0002"}),
     {"0001", "0002", "0009"}},
    {"Histories_CreditOfAccumulated",
     "GetHistPadr",
     Side("C", {"1.2.3.09.0001"}),
     {"0004", "0009"}},
    {"Histories_OnlyTheUnlinkedOne", "GetHistPadr", Side("D", {"1.2.3.09.0001"}), {"0009"}},
    {"Histories_UnknownSide", "GetHistPadr", Side("X", {"1.2.3.01.0002"}), {}},

    {"Account_NewEntry_NotOnTheSide", "GetVdContCtbl", Side("D", {"1.2.3.09.0001"}), {}},
    {"Account_NewEntry_WithoutItsLiterals", "GetVdContCtbl", Side("D", {"1230100001"}), {}},
    {"Account_NewEntry_Unknown", "GetVdContCtbl", Side("D", {"9.9.9.99.9999"}), {}},
    {"Account_NewEntry_UsedOnlyOnTheOtherSideOrOperation",
     "GetVdContCtbl",
     Side("D", {"1.2.3.01.0001"}),
     {"1.2.3.01.0001"}},
    {"Account_NewEntry_UsedOnTheSide",
     "GetVdContCtbl",
     Side("D", {"1.2.3.01.0002"}),
     {"1.2.3.01.0002", "1.2.3.01.0002"}},
    {"Account_EditedEntry_ItsOwn",
     "GetVdContCtbl",
     Side("C", {"1.2.3.01.0001"}),
     {"1.2.3.01.0001", "1.2.3.01.0001"}},
    {"Account_EditedEntry_AnotherFreeOne",
     "GetVdContCtbl",
     Side("C", {"1.2.3.09.0001"}),
     {"1.2.3.09.0001"}},

    {"History_NewEntry_NotOnTheSide", "GetVdHistPadr", Side("C", {"3.1.1.01.0001", "0003"}), {}},
    {"History_NewEntry_NotWithTheAccount",
     "GetVdHistPadr",
     Side("D", {"1.2.3.01.0001", "0003"}),
     {}},
    {"History_NewEntry_LinkedToNoAccount",
     "GetVdHistPadr",
     Side("D", {"1.2.3.01.0001", "9"}),
     {"0009"}},
    {"History_NewEntry_Free", "GetVdHistPadr", Side("D", {"1.2.3.01.0001", "0002"}), {"0002"}},
    {"History_NewEntry_Used",
     "GetVdHistPadr",
     Side("D", {"1.2.3.01.0002", "0001"}),
     {"0001", "0001"}},
    {"History_EditedEntry_ItsOwn",
     "GetVdHistPadr",
     Side("C", {"1.2.3.01.0001", "0001"}),
     {"0001", "0001"}},
    {"History_EditedEntry_AnotherFreeOne",
     "GetVdHistPadr",
     Side("C", {"1.2.3.01.0001", "0002"}),
     {"0002"}},

    {"Order_NewEntry_Free", "GetVdNrSeqCtbl", Order("7"), {}},
    {"Order_NewEntry_Taken", "GetVdNrSeqCtbl", Order("1"), {"001"}},
    {"Order_NewEntry_TakenOnlyInAnotherOperation", "GetVdNrSeqCtbl", Order("2", "0000000903"), {}},
    {"Order_EditedEntry_ItsOwn", "GetVdNrSeqCtbl", Order("002"), {"002"}},
};

// GoogleTest needs distinct test names within a suite, so two cases of the table must not share a
// Name.
INSTANTIATE_TEST_SUITE_P(Products, EntryLookups,
                         testing::Combine(BothProducts(), testing::ValuesIn(kCountCases)),
                         ProductCaseName());

// ---- reads and writes of the entries

std::unique_ptr<TClientDataSet> Entries(TModuleClient& c, const std::string& asset) {
    // Entries are looked up by company, day and asset, not by operation number: asset 0000000008
    // leads to operation 0000000902.
    return c.Load("GetCtblItCapaOper",
                  {Txt("01"), Txt(plat::DateToText(plat::TClock::Today())), Txt(asset)});
}

struct TNewEntry {
    // Texts as typed, so they may be unpadded: "3" is stored as order 003.
    std::string Order, Side, Account, History;
    // Left without a value, the field is never set, which is how the missing value case differs
    // from an entry of zero.
    std::optional<double> Value;
    // Empty means the item has the operation's own number; a case fills it only to name a wrong
    // item.
    std::string Item = {};
};

/// A new entry as the screen fills it before posting.
void Append(TClientDataSet& ds, const std::string& number, const TNewEntry& e) {
    ds.Append();
    ds.FieldByName("CDEMPRESA").SetAsString("01");
    ds.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    ds.FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
    ds.FieldByName("NRSEQITCAPAOPE").SetAsString(e.Item.empty() ? number : e.Item);
    ds.FieldByName("NRSEQCTBLITCAPA").SetAsString(e.Order);
    ds.FieldByName("IDTIPOOPERCONT").SetAsString(e.Side);
    ds.FieldByName("CDCONTCTBL").SetAsString(e.Account);
    ds.FieldByName("CDHISTPADR").SetAsString(e.History);
    if (e.Value)
        ds.FieldByName("VRCONTCTBLITC").SetAsFloat(*e.Value);
    // Whatever the packet says, the stamps are the session's.
    ds.FieldByName("CDOPEINCCTBLITC").SetAsString("000000000003");
    // Posting moves the row into the dataset's change log, which is what Delta later packs for the
    // server.
    ds.Post();
}

// The log is merged only after the call returns. The next delta then holds just the newer changes,
// while a refused call throws before the merge and leaves the changes pending.
void Send(TModuleClient& c, TClientDataSet& ds) {
    c.Call("SetCtblItCapaoper", {Pkt(ds.Delta())});
    ds.MergeChangeLog();
}

/// Every stored entry, as one text: a refused write must leave them as they were.
std::string StoredEntries(TModuleClient& c) {
    // The rows are sorted by operation and order so that two readings can be compared as plain
    // text. The updating operator is among the columns, so a write that changed only that stamp
    // would show too.
    std::string out;
    c.Db().QueryEach(
        "SELECT NRSEQCAPAOPEBEM, NRSEQCTBLITCAPA, IDTIPOOPERCONT, CDCONTCTBL, CDHISTPADR, "
        "VRCONTCTBLITC, CDOPEATUCTBLITC FROM CTBLITCAPAOPER ORDER BY NRSEQCAPAOPEBEM, "
        "NRSEQCTBLITCAPA",
        {}, [&](const zep::server::TRow& r) {
            for (const TValue& v : r)
                out += (v.IsText() ? v.Text() : plat::FloatToText(v.Float())) + "|";
            out += "\n";
        });
    return out;
}

std::vector<std::string> Orders(TClientDataSet& ds) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.FieldByName("NRSEQCTBLITCAPA").AsString());
    return out;
}

// Seeds the operations again for each test, so a test may insert, edit and post without regard to
// the others.
class EntryWrites : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 12);
        SeedEntries(*client_);
    }
    // Reads one column straight from the table, so the checks see what was stored rather than what
    // a server method answers. The order has to be given padded, as stored.
    std::string Entry(const std::string& order, const char* column) {
        return QueryText(client_->Db(), std::string("SELECT ") + column +
                                            " FROM CTBLITCAPAOPER WHERE NRSEQCAPAOPEBEM = '" + kOp +
                                            "' AND NRSEQCTBLITCAPA = '" + order + "'");
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(EntryWrites, OnlyProcessedAndPostedOperationsShowTheirEntries) {
    // Asset 0000000008 has the processed operation 0000000902, and 0000000011 the posted
    // 0000000905.
    EXPECT_EQ(Orders(*Entries(*client_, "0000000008")), (std::vector<std::string>{"001", "002"}));
    EXPECT_EQ(Orders(*Entries(*client_, "0000000011")), std::vector<std::string>{"001"});
    // The pending transfer still holds the entries of its cancelled processing.
    EXPECT_EQ(Entries(*client_, "0000000012")->RecordCount(), 0);
}

TEST_P(EntryWrites, EntriesAreInsertedEditedAndDeletedOneChangeAtATime) {
    auto entries = Entries(*client_, "0000000008");
    // Order and history are typed as "3"; finding the entry under 003 with history 0003 shows that
    // the server pads both.
    Append(*entries, kOp, {"3", "D", "3.1.1.01.0001", "3", 12.34});
    Send(*client_, *entries);
    EXPECT_EQ(Entry("003", "CDHISTPADR"), "0003");
    EXPECT_EQ(Entry("003", "VRCONTCTBLITC"), plat::FloatToText(12.34));
    // Append put 000000000003 in this field, and the server replaced it with the session's
    // operator.
    EXPECT_EQ(Entry("003", "CDOPEINCCTBLITC"), "000000000001");
    EXPECT_EQ(Entry("003", "IDSIMULOPERABEM"), "R");

    // A new value for the debit: its own account on its side is no second use.
    entries = Entries(*client_, "0000000008");
    // An assertion, not an expectation: if the entry were not found, the edit would go to
    // whichever row is current.
    ASSERT_TRUE(entries->Locate("NRSEQCTBLITCAPA", {TValue("001")}));
    entries->Edit();
    entries->FieldByName("VRCONTCTBLITC").SetAsFloat(150);
    entries->Post();
    Send(*client_, *entries);
    EXPECT_EQ(Entry("001", "VRCONTCTBLITC"), plat::FloatToText(150));
    EXPECT_EQ(Entry("001", "CDOPEATUCTBLITC"), "000000000001");
    // An edit stamps only the updating operator; the one who inserted the entry stays as seeded.
    EXPECT_EQ(Entry("001", "CDOPEINCCTBLITC"), "000000000002");

    ASSERT_TRUE(entries->Locate("NRSEQCTBLITCAPA", {TValue("002")}));
    entries->Delete();
    // The delta is kept as text and sent without Send, whose merge would empty the log and leave
    // nothing to repeat. The second call finds the entry already gone and must still succeed.
    const std::string deletion = entries->Delta();
    client_->Call("SetCtblItCapaoper", {Pkt(deletion)});
    client_->Call("SetCtblItCapaoper", {Pkt(deletion)}); // a repeat after a lost reply
    entries = Entries(*client_, "0000000008");
    EXPECT_EQ(Orders(*entries), (std::vector<std::string>{"001", "003"}));
    // These are the names of entry 003: Orders has walked to the end of the dataset, which leaves
    // the last record current. The read supplies the names, since the insert sent only codes.
    EXPECT_EQ(entries->FieldByName("NMCONTCTBL").AsString(), "Despesa de depreciação");
    EXPECT_EQ(entries->FieldByName("DSHISTPADR").AsString(), "Estorno de depreciação");
    EXPECT_EQ(entries->FieldByName("OPERINCL").AsString(), "Administrador do sistema");
}

TEST_P(EntryWrites, TwoServersRacingForOneOrderStoreExactlyOne) {
    // A second server over the same database, so the two can only be kept apart by what the
    // database locks and stores, not by anything held in one server's memory.
    TModuleClient other(*client_, zep::server::TServerSettings{});
    const std::string kTaken = "Ordem já cadastrada.";
    for (const std::string order : {"003", "004", "005"}) {
        // Both datasets are read before either is sent, so neither knows of the other's entry.
        auto mine = Entries(*client_, "0000000008"), theirs = Entries(other, "0000000008");
        // The two entries differ in side, account and history, leaving the order as the only thing
        // they can clash on. With a shared account the loser could be refused for that instead.
        Append(*mine, kOp, {order, "D", "3.1.1.01.0001", "0003", 10});
        Append(*theirs, kOp, {order, "C", "1.2.3.09.0001", "0004", 10});
        // Atomic because both threads may add to it.
        std::atomic<int> stored{0};
        auto send = [&](TModuleClient& c, TClientDataSet& ds) {
            // The refusal begins by naming the entry, so only its ending is compared with the
            // expected text.
            const std::string error = ErrorOf([&] { Send(c, ds); });
            if (error.empty())
                ++stored;
            else // the loser waits for the winner's lock and sees its entry: no deadlock
                EXPECT_EQ(error.substr(error.size() - kTaken.size()), kTaken) << error;
        };
        // std::thread copies its arguments, and send takes them by reference, so they are wrapped
        // in std::ref.
        std::thread a(send, std::ref(*client_), std::ref(*mine));
        std::thread b(send, std::ref(other), std::ref(*theirs));
        a.join();
        b.join();
        EXPECT_EQ(stored, 1) << order;
        // The round's winner is deleted, so the next round finds its accounts free again.
        client_->Db().Exec("DELETE FROM CTBLITCAPAOPER WHERE NRSEQCTBLITCAPA = ?", {TValue(order)});
    }
}

TEST_P(EntryWrites, AnEntryPairRacingThePostingIsPostedWithItOrRefused) {
    TModuleClient other(*client_, zep::server::TServerSettings{});
    auto& db = client_->Db();
    const std::string kPosted = "Operação 0000000902 da empresa 01: a operação já foi "
                                "contabilizada (Lote Gerado): os lançamentos não podem ser "
                                "alterados";
    // Either may come first: the pair is sent a little before the posting, and after it.
    for (const bool pairFirst : {true, false}) {
        SCOPED_TRACE(pairFirst ? "pair first" : "posting first");
        // Puts back what the previous round changed: the operation is processed again, the lot is
        // empty and only entries 001 and 002 remain. Without it the second round would start from
        // a posted operation.
        db.Exec("UPDATE CAPAOPERABEM SET IDSITCAPAOPER = '2' WHERE NRSEQCAPAOPEBEM = ?",
                {TValue(kOp)});
        db.Exec("DELETE FROM ITLOTECTBL", {});
        db.Exec("DELETE FROM CTBLITCAPAOPER WHERE NRSEQCAPAOPEBEM = ? AND NRSEQCTBLITCAPA > '002'",
                {TValue(kOp)});
        // A balanced pair in one packet, so a posting after it still balances.
        auto pair = Entries(other, "0000000008");
        Append(*pair, kOp, {"003", "D", "3.1.1.01.0001", "0003", 25});
        Append(*pair, kOp, {"004", "C", "1.2.3.09.0001", "0004", 25});
        std::string inserted, posted;
        {
            // Both calls queue on the operation's asset, held here, and go when it is let go.
            auto tx = db.WriteTransaction();
            // This read is made for its lock alone; the row it answers is not used.
            db.Query("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = "
                     "'0000000008'" +
                     std::string(db.Dialect().ForUpdate()));
            // Each lambda has a type of its own, so both are held as std::function to let the
            // conditional below choose between them.
            const std::function<void()> insert = [&] {
                inserted = ErrorOf([&] { Send(other, *pair); });
            };
            const std::function<void()> post = [&] {
                posted = ErrorOf([&] {
                    client_->Call("SetContabilizar",
                                  {Txt("01"), Txt(""), Txt(kOp), Txt("R"), Txt("000000000002")});
                });
            };
            std::thread first(pairFirst ? insert : post);
            // The pauses give the first call time to reach the lock and the second time to queue
            // behind it. They make the order likely, not certain, so the checks further down do
            // not depend on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            std::thread second(pairFirst ? post : insert);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The commit has to come before the joins: both threads are waiting for the lock this
            // transaction holds, and joining first would wait for ever.
            tx.Commit();
            first.join();
            second.join();
        }
        // Debits and credits are 100 each without the pair and 125 each with it, so the posting
        // finds them balanced in both cases.
        EXPECT_EQ(posted, "") << "the posting goes through either way";
        EXPECT_EQ(QueryText(db, "SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = '" +
                                    kOp + "'"),
                  "4");
        // The lot gets one item for each entry posted: two for the seeded entries, four when the
        // pair is in as well.
        const std::string lot =
            "SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = '" + kOp + "'";
        const std::string pairStored = "SELECT COUNT(*) FROM CTBLITCAPAOPER WHERE "
                                       "NRSEQCAPAOPEBEM = '" +
                                       kOp + "' AND NRSEQCTBLITCAPA > '002'";
        // The branch follows what happened to the pair, not pairFirst, because the calls may be
        // served in the other order.
        if (inserted.empty()) {
            EXPECT_EQ(QueryCount(db, pairStored), 2);
            EXPECT_EQ(QueryCount(db, lot), 4) << "the pair went into the lot with the posting";
            EXPECT_EQ(QueryCount(db, "SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = '" +
                                         kOp + "' AND IDTIPOOPERCONT = 'D' AND VRITLOTECTBL = 25"),
                      1);
        } else {
            EXPECT_EQ(inserted, kPosted);
            EXPECT_EQ(QueryCount(db, pairStored), 0) << "a refused packet stores none of it";
            EXPECT_EQ(QueryCount(db, lot), 2);
        }
        // The lot balances whatever came first.
        EXPECT_EQ(QueryText(db, "SELECT SUM(CASE WHEN IDTIPOOPERCONT = 'D' THEN VRITLOTECTBL "
                                "ELSE -VRITLOTECTBL END) FROM ITLOTECTBL"),
                  "0");
    }
}

// ---- refusals: each prepares its call (and what another operator did meanwhile); the call is
// refused with the message and leaves every entry as it was.

class EntryRefusal : public testing::TestWithParam<std::tuple<TProduct, RefusalCase>> {};

TEST_P(EntryRefusal, IsClearAndWritesNothing) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    SeedEntries(client);
    // Prepared before the snapshot, because preparing may itself change an entry on behalf of
    // another operator; taken earlier, the snapshot would count that change as a write of the
    // refused call.
    const TPrepared call = c.Prepare(client);
    const std::string before = StoredEntries(client);
    EXPECT_EQ(ErrorOf(call), c.Message);
    EXPECT_EQ(StoredEntries(client), before);
}

/// A new entry of an operation.
std::function<TPrepared(TModuleClient&)> Insert(TNewEntry e, std::string number = kOp) {
    // Captures copies, since the table keeps this function long after the parameters are gone.
    return [=](TModuleClient& c) -> TPrepared {
        // The fields of the screen's dataset, from an asset with no operation today.
        auto ds = std::shared_ptr<TClientDataSet>(Entries(c, "0000000001"));
        Append(*ds, number, e);
        // The call runs after this function has returned, so it shares ownership of the dataset. A
        // unique_ptr would not do, as std::function needs something it can copy. The client is
        // held by reference and has to outlive the call.
        return [&c, ds] { Send(c, *ds); };
    };
}

/// An edit of an entry of the operation of an asset (a delete, without changes).
std::function<TPrepared(TModuleClient&)> Edit(std::string order,
                                              std::vector<std::pair<const char*, TValue>> changes,
                                              std::string meanwhile = {},
                                              std::string asset = "0000000008") {
    return [=](TModuleClient& c) -> TPrepared {
        auto ds = std::shared_ptr<TClientDataSet>(Entries(c, asset));
        // Runs after the read, so the dataset holds values that are no longer stored. In
        // ChangedByAnotherOperator it read 100, the table now has 99, and the edit to 150 is
        // refused because the original value no longer matches.
        if (!meanwhile.empty())
            c.Db().Exec(meanwhile, {});
        // A case that names an absent entry stops here with its own error, rather than deleting or
        // editing the current row.
        if (!ds->Locate("NRSEQCTBLITCAPA", {TValue(order)}))
            throw std::logic_error("no entry " + order);
        if (changes.empty()) {
            ds->Delete();
        } else {
            ds->Edit();
            for (const auto& [column, value] : changes)
                ds->FieldByName(column).SetValue(value);
            ds->Post();
        }
        return [&c, ds] { Send(c, *ds); };
    };
}

// How the messages about a new entry begin. A refusal for a missing or different order, or for
// another item, begins differently, so those cases write the text out.
const std::string kNew = "Lançamento 003 do item 0000000902 da operação 0000000902 da empresa 01: ";
const std::string kFirst = "Lançamento 001 do item 0000000902 da operação 0000000902 da empresa "
                           "01: ";
// Acceptable in every field for operation 0000000902: the race for one order stores this same
// entry. A case that spoils one field is therefore refused for that field alone.
const TNewEntry kGood{"003", "D", "3.1.1.01.0001", "0003", 10};

// Works on its own copy, so kGood stays intact for the cases that follow.
TNewEntry With(TNewEntry e, const std::function<void(TNewEntry&)>& change) {
    change(e);
    return e;
}

// The first cases are refused for the operation itself, through its state, type or absence, with
// an entry that is otherwise good. The next spoil one field of a new entry, and the last edit
// stored ones. CreditEditedIntoASecondDebitOfAnAccount turns entry 002 into a debit of
// 1.2.3.01.0002, which entry 001 already debits, so the uniqueness of an account on its side has
// to hold for edits too.
const RefusalCase kRefusals[] = {
    {"PendingTransfer", Insert(kGood, "0000000906"),
     "Operação 0000000906 da empresa 01: os lançamentos contábeis são informados somente depois "
     "do processamento da operação"},
    {"PostedTransfer", Insert(kGood, "0000000905"),
     "Operação 0000000905 da empresa 01: a operação já foi contabilizada (Lote Gerado): os "
     "lançamentos não podem ser alterados"},
    {"DeleteOfAPostedEntry", Edit("001", {}, {}, "0000000011"),
     "Operação 0000000905 da empresa 01: a operação já foi contabilizada (Lote Gerado): os "
     "lançamentos não podem ser alterados"},
    {"Revaluation", Insert(kGood, "0000000904"),
     "Operação 0000000904 da empresa 01: somente transferências contábeis de fechamento contábil "
     "têm lançamentos contábeis"},
    {"UnknownOperation", Insert(kGood, "0000009999"),
     "Operação 0000009999 da empresa 01: operação não cadastrada"},
    {"EntryOfAnotherItem", Insert(With(kGood, [](auto& e) { e.Item = "0000000903"; })),
     "Lançamento 003 do item 0000000903 da operação 0000000902 da empresa 01: o item "
     "0000000903 não é o item da operação (0000000902)"},
    {"OrderMissing", Insert(With(kGood, [](auto& e) { e.Order = ""; })),
     "Lançamento do item 0000000902 da operação 0000000902 da empresa 01: Ordem deve ser "
     "inforamda."},
    {"OrderTaken", Insert(With(kGood, [](auto& e) { e.Order = "2"; })),
     "Lançamento 002 do item 0000000902 da operação 0000000902 da empresa 01: Ordem já "
     "cadastrada."},
    {"SideMissing", Insert(With(kGood, [](auto& e) { e.Side = ""; })),
     kNew + "Tipo de Conta deve ser informado."},
    {"SideUnknown", Insert(With(kGood, [](auto& e) { e.Side = "X"; })),
     kNew + "tipo de conta inválido (X): use C (crédito) ou D (débito)"},
    {"AccountMissing", Insert(With(kGood, [](auto& e) { e.Account = ""; })),
     kNew + "Conta Contábil deve ser informada."},
    {"AccountNotOnTheSide", Insert(With(kGood, [](auto& e) { e.Account = "1.2.3.09.0001"; })),
     kNew + "Conta Contábil não cadastrada. (conta 1.2.3.09.0001)"},
    {"AccountWithoutItsLiterals", Insert(With(kGood, [](auto& e) { e.Account = "3110100001"; })),
     kNew + "Conta Contábil não cadastrada. (conta 3110100001)"},
    {"AccountUsedOnTheSide",
     Insert(With(kGood,
                 [](auto& e) {
                     e.Account = "1.2.3.01.0002";
                     // The history changes along with the account, because 0003 is not among those
                     // allowed for a debit of 1.2.3.01.0002 and would be a second reason to
                     // refuse.
                     e.History = "0001";
                 })),
     kNew + "Conta Contábil já cadastrada. (conta 1.2.3.01.0002)"},
    {"ValueMissing", Insert(With(kGood, [](auto& e) { e.Value.reset(); })),
     kNew + "Valor deve ser informado"},
    {"HistoryMissing", Insert(With(kGood, [](auto& e) { e.History = ""; })),
     kNew + "Histórico Padrão deve ser informado."},
    {"HistoryNotWithTheAccount", Insert(With(kGood, [](auto& e) { e.History = "0001"; })),
     kNew + "Histórico Padrão não cadastrado. (histórico 0001)"},
    {"OrderChanged", Edit("001", {{"NRSEQCTBLITCAPA", TValue("004")}}),
     kFirst + "empresa, operação, item e ordem não podem ser alterados"},
    {"CreditEditedIntoASecondDebitOfAnAccount",
     Edit("002", {{"IDTIPOOPERCONT", TValue("D")}, {"CDCONTCTBL", TValue("1.2.3.01.0002")}}),
     "Lançamento 002 do item 0000000902 da operação 0000000902 da empresa 01: Conta Contábil já "
     "cadastrada. (conta 1.2.3.01.0002)"},
    {"ChangedByAnotherOperator",
     Edit("001", {{"VRCONTCTBLITC", TValue(150.0)}},
          "UPDATE CTBLITCAPAOPER SET VRCONTCTBLITC = 99 WHERE NRSEQCAPAOPEBEM = '0000000902' AND "
          "NRSEQCTBLITCAPA = '001'"),
     kFirst + "registro alterado por outro operador (campo VRCONTCTBLITC). Atualize a consulta e "
              "repita a operação."},
};

INSTANTIATE_TEST_SUITE_P(Products, EntryRefusal,
                         testing::Combine(BothProducts(), testing::ValuesIn(kRefusals)),
                         ProductCaseName());
INSTANTIATE_TEST_SUITE_P(Products, EntryWrites, BothProducts(), ProductName);

} // namespace
