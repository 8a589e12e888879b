/*
 * Exercises the client dataset: its states and events, the change log, locating, reloading from a
 * packet, ordering by an index, and the sharing of long texts between records. The fixture opens
 * three records, A, B and C, with an empty change log and the cursor on A, and collects the events
 * that run as short codes in one string. The tests then drive the dataset as a form would and
 * compare that string, the codes in view order or the logged changes. Data sources and links are
 * attached where the order of notifications matters.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace plat;

namespace {

// A small dataset of operations (code, value, date) that records the events it runs.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.AddField({"CODE", TFieldType::String, 4});
        ds.AddField({"VALUE", TFieldType::Float});
        ds.AddField({"DAY", TFieldType::DateTime});
        // Makes a handler that adds its code and a space to the log. It keeps just the pointer to
        // the name, which is enough because the names are string literals.
        auto rec = [this](const char* name) {
            return [this, name](TDataSet&) {
                log += name;
                log += ' ';
            };
        };
        ds.BeforeInsert = rec("BI");
        ds.AfterInsert = rec("AI");
        ds.BeforeEdit = rec("BE");
        ds.AfterEdit = rec("AE");
        ds.BeforePost = rec("BP");
        ds.AfterPost = rec("AP");
        ds.BeforeCancel = rec("BC");
        ds.AfterCancel = rec("AC");
        ds.BeforeDelete = rec("BD");
        ds.AfterDelete = rec("AD");
        ds.BeforeScroll = rec("BS");
        ds.AfterScroll = rec("AS");
        ds.AfterOpen = rec("AO");
        ds.CreateDataSet();
        for (const char* code : {"A", "B", "C"}) {
            ds.Append();
            ds.FieldByName("CODE").SetAsString(code);
            ds.Post();
        }
        // Merging turns the three appended rows into the starting data, so ChangeCount begins at 0
        // and CancelUpdates comes back to ABC. The log is cleared last, since the steps above run
        // handlers too.
        ds.MergeChangeLog();
        ds.First();
        log.clear();
    }

    // Joins the codes in view order, reading by row number so that the cursor stays where it is.
    // An empty code adds nothing, so the string can't show where such a record stands; RecNo has
    // to tell that.
    std::string Codes() {
        std::string s;
        for (int r = 0; r < ds.ViewRowCount(); ++r)
            s += ValueToText(ds.ViewValue(r, 0));
        return s;
    }

    TClientDataSet ds{"cdsTest"};
    std::string log;
};

TEST_F(DataSetTest, EventsRunInOrderAndAfterScrollNotAfterPost) {
    ds.Append();
    EXPECT_EQ(log, "BI BS AI AS ");
    log.clear();
    ds.FieldByName("CODE").SetAsString("D");
    ds.Post();
    EXPECT_EQ(log, "BP AP ");
    log.clear();
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(log, "BE AE BC AC ");
    log.clear();
    ds.Insert();
    ds.Cancel();
    // Cancelling an insert leaves the new record for an existing one, hence the last AS, which has
    // no BS before it. Cancelling the edit above stayed on its record and scrolled nothing.
    EXPECT_EQ(log, "BI BS AI AS BC AC AS ");
    log.clear();
    ds.First();
    ds.Next();
    ds.Locate("CODE", {"C"});
    // The cursor goes from D to A, then to B, then to C, so three real moves give three pairs.
    EXPECT_EQ(log, "BS AS BS AS BS AS ");
    log.clear();
    ds.Delete();
    EXPECT_EQ(log, "BD BS AD AS ");
}

// Opening runs AfterScroll once even with no record to stand on, so a handler must be ready for an
// empty dataset.
TEST_F(DataSetTest, AfterScrollRunsOnOpenOfAnEmptyDataSet) {
    TClientDataSet empty;
    empty.AddField({"X", TFieldType::String, 1});
    int scrolls = 0;
    empty.AfterScroll = [&](TDataSet&) { ++scrolls; };
    empty.CreateDataSet();
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
}

// A handler that throws in a Before event stops the operation before anything is stored: the
// state, the typed values and the number of records stay as they were, and the user can correct
// the record or cancel.
TEST_F(DataSetTest, ExceptionInBeforeEventAbortsAndKeepsState) {
    ds.BeforePost = [](TDataSet&) { throw EOperatorError("refused"); };
    ds.Append();
    ds.FieldByName("CODE").SetAsString("X");
    EXPECT_THROW(ds.Post(), EOperatorError);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "X");
    ds.Cancel();
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("Y");
    EXPECT_THROW(ds.Post(), EOperatorError);
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    // Two things show here: cancelling the append came back to A, the record it had left, and the
    // refused post did not store Y.
    EXPECT_EQ(ds.FieldByName("CODE").OldValue(), TValue("A"));

    ds.Cancel();
    ds.BeforeDelete = [](TDataSet&) { throw EOperatorError("no"); };
    EXPECT_THROW(ds.Delete(), EOperatorError);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.BeforeInsert = [](TDataSet&) { throw EOperatorError("no"); };
    EXPECT_THROW(ds.Append(), EOperatorError);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.ViewRowCount(), 3);
}

// Writing outside an edit is a misuse by the program, with its own exception type, while a text
// that doesn't fit or doesn't convert is an error in what was typed.
TEST_F(DataSetTest, WritingNeedsEditStateAndTextsMustFit) {
    EXPECT_THROW(ds.FieldByName("CODE").SetAsString("Z"), EDatabaseMisuse);
    ds.Edit();
    EXPECT_THROW(ds.FieldByName("CODE").SetAsString("ABCDE"), EOperatorError);
    ds.FieldByName("CODE").SetAsString("ÇÃÕÉ"); // four characters, eight bytes
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "ÇÃÕÉ");
    EXPECT_THROW(ds.FieldByName("VALUE").SetAsString("1.5"), EConvertError);
    ds.FieldByName("VALUE").SetAsString("1,5");
    EXPECT_EQ(ds.FieldByName("VALUE").AsFloat(), 1.5);
    // An empty text clears the field to null instead of failing to convert. IsZeroDate is true for
    // null as well, so on its own it doesn't prove that a date was stored.
    ds.FieldByName("DAY").SetAsString("");
    EXPECT_TRUE(ds.FieldByName("DAY").IsNull());
    EXPECT_TRUE(ds.FieldByName("DAY").IsZeroDate());
}

// Leaving a record settles it: First drops the untouched append, while Next posts the edit that
// changed A to Q. The single logged change shows that the dropped append left no trace.
TEST_F(DataSetTest, MovesPostAModifiedRecordAndCancelAnUnmodifiedInsert) {
    ds.Append();
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 3) << "unmodified insert is dropped";
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("Q");
    ds.Next();
    EXPECT_EQ(Codes(), "QBC");
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// Starting on B, the first delete moves on to C. C is the last record, so deleting it falls back
// to A, and deleting A leaves nothing, after which another delete is a misuse.
TEST_F(DataSetTest, DeleteStandsOnTheNextRecordOrThePreviousAtTheEnd) {
    ds.Next();
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "C");
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "A");
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_THROW(ds.Delete(), EDatabaseMisuse);
}

TEST_F(DataSetTest, ChangeLogCollapsesAsTheServerExpects) {
    // Insert then delete: nothing.
    ds.Append();
    ds.FieldByName("CODE").SetAsString("N");
    ds.Post();
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);

    // Two updates of one record keep the first original.
    ds.First();
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("A1");
    ds.Post();
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("A2");
    ds.Post();
    // An update of an inserted record stays an insert.
    ds.Append();
    ds.FieldByName("CODE").SetAsString("I");
    ds.Post();
    ds.Edit();
    ds.FieldByName("VALUE").SetAsFloat(2);
    ds.Post();
    // A delete after an update keeps the original values.
    ds.Locate("CODE", {"B"});
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("B1");
    ds.Post();
    ds.Delete();
    // An edit posted without a change logs nothing.
    ds.Locate("CODE", {"C"});
    ds.Edit();
    ds.Post();

    const auto changes = ds.Changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].Operation, TChange::Op::Update);
    EXPECT_EQ(changes[0].Original[0], TValue("A"));
    EXPECT_EQ(changes[0].Current[0], TValue("A2"));
    EXPECT_EQ(changes[1].Operation, TChange::Op::Insert);
    EXPECT_EQ(changes[1].Current[1], TValue(2.0));
    EXPECT_EQ(changes[2].Operation, TChange::Op::Delete);
    EXPECT_EQ(changes[2].Original[0], TValue("B"));

    // Cancelling also brings the deleted B back to its old place between A and C, and removes the
    // inserted I.
    ds.CancelUpdates();
    EXPECT_EQ(Codes(), "ABC");
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// After a merge there is no older value to return to: CancelUpdates keeps Z, since A is no longer
// known as the original.
TEST_F(DataSetTest, MergeMakesChangesPartOfTheData) {
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("Z");
    ds.Post();
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.CancelUpdates();
    EXPECT_EQ(Codes(), "ZBC");
}

TEST_F(DataSetTest, LocateCaseInsensitiveAndPartial) {
    ds.Edit();
    ds.FieldByName("CODE").SetAsString("Ação");
    ds.Post();
    ds.Last();
    EXPECT_FALSE(ds.Locate("CODE", {"AÇÃO"}));
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "C") << "a failed locate does not move";
    // The cursor is on the last record and the match is the first, so the search isn't limited to
    // what follows the cursor. Field names match in any case without an option, and ignoring case
    // in values covers accented letters too.
    EXPECT_TRUE(ds.Locate("code", {"AÇÃO"}, {.CaseInsensitive = true}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Locate("CODE", {"aç"}, {.CaseInsensitive = true, .PartialKey = true}));
    // An unknown field is a misuse and throws; false is kept for a value that isn't found.
    EXPECT_THROW(ds.Locate("NOPE", {"x"}), EDatabaseMisuse);
}

TEST_F(DataSetTest, OldValueIsTheStoredValueDuringAnEdit) {
    ds.Edit();
    ds.FieldByName("VALUE").SetAsFloat(9);
    // The fixture sets no VALUE, so the stored value is null and stays so until the post, whatever
    // has been typed. An inserted record has nothing stored yet, so its old values are null too.
    EXPECT_EQ(ds.FieldByName("VALUE").OldValue(), TValue());
    EXPECT_EQ(ds.FieldByName("CODE").OldValue(), TValue("A"));
    ds.Cancel();
    ds.Insert();
    EXPECT_TRUE(ds.FieldByName("CODE").OldValue().IsNull());
}

// Plays the part of a bound control and records the calls it gets: S for a state change, U for a
// request to hand over its text, F when one field changed and R, for a null field, when the whole
// record did.
class RecordingLink : public TDataLink {
public:
    std::string events;
    std::string pending; // a text the "control" holds until the record is updated
    void StateChanged() override { events += "S"; }
    void DataChanged(TField* f) override { events += f ? "F" : "R"; }
    void UpdateData() override {
        events += "U";
        if (!pending.empty())
            DataSet()->FieldByName("CODE").SetAsString(pending);
        // Once handed over, the text is forgotten, or a later update would write it again over a
        // newer value.
        pending.clear();
    }
};

// Post asks the links for their texts first. If BeforePost ran earlier, a handler checking the
// record would still see A instead of the P waiting in the control. The F comes from within the U,
// as the link writes its text to the field.
TEST_F(DataSetTest, PostGathersControlTextsBeforeBeforePost) {
    TDataSource src("dtsTest");
    src.SetDataSet(&ds);
    RecordingLink link;
    link.SetDataSource(&src);
    std::string seenInBeforePost;
    ds.BeforePost = [&](TDataSet& d) { seenInBeforePost = d.FieldByName("CODE").AsString(); };
    int stateChanges = 0;
    src.OnStateChange = [&](TDataSource&) { ++stateChanges; };

    ds.Edit();
    link.pending = "P";
    ds.Post();
    EXPECT_EQ(seenInBeforePost, "P");
    EXPECT_EQ(link.events, "SUFSR") << "edit, update, field, browse, record";
    EXPECT_EQ(stateChanges, 2);
}

// A reload from a packet, whatever state the dataset was in: its sources hear one state change,
// in browse, with the new records already current; its own events are those of an open.
struct ReloadCase {
    const char* name;
    std::function<void(TDataSet&)> before;
    // GoogleTest finds this function by the argument's type and prints the name when a case fails,
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture is a ::testing::Test already, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DataSetReloadTest : public DataSetTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(DataSetReloadTest, SourcesHearOneBrowseStateChangeWithTheNewRecordsCurrent) {
    TDataSource src;
    src.SetDataSet(&ds);
    GetParam().before(ds);
    // Cleared, and the source's handler set, only after the case has prepared its state, so what
    // is recorded comes from the reload alone.
    log.clear();
    std::vector<TDataSetState> states;
    std::vector<std::string> currentCodes;
    // Reads the code at the moment of the notification, which shows that the new records are
    // already in place by then. A closed dataset has no record to read, so that state records an
    // empty text.
    src.OnStateChange = [&](TDataSource& s) {
        states.push_back(s.State());
        currentCodes.push_back(s.State() == TDataSetState::Inactive
                                   ? ""
                                   : s.DataSet()->FieldByName("CODE").AsString());
    };
    TDataPacket packet;
    packet.Fields = {{"CODE", TFieldType::String, 4}};
    packet.Rows = {{TValue("X")}, {TValue("Y")}};
    ds.SetData(EncodeDataPacket(packet));
    EXPECT_EQ(states, std::vector<TDataSetState>{TDataSetState::Browse});
    EXPECT_EQ(currentCodes, std::vector<std::string>{"X"});
    // The edit or insert in progress is dropped without BeforeCancel or AfterCancel, and closing
    // the old data runs no scroll either.
    EXPECT_EQ(log, "AO AS ") << "the dataset's own events are those of an open";
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_TRUE(ds.FieldByName("VALUE").IsNull()) << "declared fields stay";
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(FromEveryState, DataSetReloadTest,
                         ::testing::Values(ReloadCase{"Browse", [](TDataSet& d) { d.Last(); }},
                                           ReloadCase{"Edit", [](TDataSet& d) { d.Edit(); }},
                                           ReloadCase{"Insert", [](TDataSet& d) { d.Append(); }},
                                           ReloadCase{"Inactive", [](TDataSet& d) { d.Close(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The index: moves, record numbers and views follow the order chosen, across reloads and posts.
TEST_F(DataSetTest, AnIndexOrdersTheRecordsKeepingTheCurrentOneAndHoldsAcrossReloadsAndPosts) {
    ds.Next(); // on B
    log.clear();
    ds.SetIndexFieldNames("CODE", TSortOrder::Descending);
    EXPECT_EQ(Codes(), "CBA");
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "B") << "the current record stays";
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(log, "") << "no scroll: the record did not change";

    TDataPacket packet;
    packet.Fields = {{"CODE", TFieldType::String, 4}};
    // As numbers, descending, this gives 10, 9, 2 and the empty value; as plain text, 9 would come
    // first and 10 after 2.
    packet.Rows = {{TValue("9")}, {TValue("10")}, {TValue()}, {TValue("2")}};
    ds.SetData(EncodeDataPacket(packet));
    EXPECT_EQ(Codes(), "1092") << "digits compare as numbers, the empty value last descending";
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "10") << "the first record of the index";
    ds.Next();
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "9");

    ds.SetIndexFieldNames("CODE");
    EXPECT_EQ(Codes(), "2910");
    ds.Last(); // on 10
    ds.Edit();
    // The order was empty, 2, 9, 10. With 10 now 5 it is empty, 2, 5, 9, so the posted record is
    // third, counting the empty one that Codes doesn't show.
    ds.FieldByName("CODE").SetAsString("5");
    ds.Post();
    EXPECT_EQ(Codes(), "259") << "the empty value first ascending";
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "5") << "the posted record moved with the cursor";
    EXPECT_EQ(ds.RecNo(), 3);

    // A name that isn't a field is refused before the index changes, so the former order stays in
    // force.
    EXPECT_THROW(ds.SetIndexFieldNames("NOSUCH"), EDatabaseMisuse);
    EXPECT_EQ(ds.IndexFieldNames(), "CODE");
}

} // namespace

namespace {

// A long text set on every record of a batch is held once: copies share it, in any thread, and
// it lives as long as its last holder.
TEST(Value, CopiesOfALongTextShareItAcrossRecordsAndThreads) {
    const std::string text(3000, 'a');
    // Held by pointer so that the first holder can be destroyed below while the records still use
    // its text. The address kept in the next line is later only compared.
    auto held = std::make_unique<TValue>(text);
    const char* at = held->TextView().data();

    TClientDataSet ds;
    ds.AddField({"OBS", TFieldType::String, 3000});
    ds.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName("OBS").SetValue(*held);
        ds.Post();
    }
    held.reset();
    std::vector<const char*> seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen.push_back(ds.FieldByName("OBS").Value().TextView().data());
    EXPECT_EQ(seen, (std::vector<const char*>{at, at, at}));

    TValue shared = ds.FieldByName("OBS").Value();
    std::vector<std::thread> threads;
    // Four threads copy the same value at once. In each round two copies take a hold on the text
    // and both give it back, one by being overwritten and one at the end of the scope, which makes
    // 160000 holds taken and released. A count that isn't kept atomically would free the text too
    // early or never.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                TValue copy = shared;
                TValue other = copy;
                other = TValue("short");
            }
        });
    for (auto& t : threads)
        t.join();
    // With the records gone and the threads joined, this value is the last holder, and its text
    // must still be whole.
    ds.EmptyDataSet();
    EXPECT_EQ(shared.TextView(), text);
    TValue different(std::string(3000, 'b'));
    EXPECT_NE(different.TextView().data(), shared.TextView().data());
    shared = different;
    EXPECT_EQ(shared.TextView().data(), different.TextView().data());
}

} // namespace
