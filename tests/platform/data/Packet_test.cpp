/*
 * Checks the JSON packets that carry records and changes between datasets and their peers. Records
 * are encoded, decoded and compared, both directly and through a client dataset that loads the
 * text with SetData and gives it back with Data or Delta. Packets that are malformed, or that
 * don't suit the declared fields, must be refused with the dataset left as it was. A compact form,
 * which refers to a long text in the row above instead of repeating it, must decode to the same
 * rows as the plain one.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

std::vector<TFieldDef> AllTypes() {
    return {{"NAME", TFieldType::String, 50, "Nome"},
            {"QTY", TFieldType::Integer},
            {"RATE", TFieldType::Float, 0, "", false, "#,##0.00"},
            {"WHEN", TFieldType::DateTime}};
}

TEST(Packet, DataPacketRoundTripsEveryTypeWithEmptyValuesAndAccents) {
    TDataPacket p;
    p.Fields = AllTypes();
    // The first text needs JSON escapes for quotes, backslash and line break, and the date has 5
    // milliseconds to keep. The second row is all nulls, which must not come back as empty text, 0
    // or the zero date of the third.
    p.Rows = {{TValue("Máquina \"Ação\" \\ ç\n"), TValue(3), TValue(27.5),
               TValue(TDateTime::Encode(2026, 3, 15, 10, 20, 30, 5))},
              {TValue(), TValue(), TValue(), TValue()},
              {TValue("x"), TValue(-1), TValue(0.1), TValue(TDateTime())}};
    const std::string json = EncodeDataPacket(p);
    const TDataPacket back = DecodeDataPacket(json);
    ASSERT_EQ(back.Fields.size(), 4u);
    EXPECT_EQ(back.Fields[0].Size, 50);
    EXPECT_EQ(back.Fields[0].DisplayLabel, "Nome");
    EXPECT_FALSE(back.Fields[2].Visible);
    EXPECT_EQ(back.Fields[2].DisplayFormat, "#,##0.00");
    EXPECT_EQ(back.Rows, p.Rows);
    EXPECT_TRUE(back.Rows[2][3].DateTime().IsZero()) << "the zero date is not the empty date";
}

TEST(Packet, ChangePacketCarriesOperationsWithOriginals) {
    TClientDataSet ds;
    ds.AddField({"K", TFieldType::String, 2});
    ds.AddField({"V", TFieldType::Float});
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("K").SetAsString("01");
    ds.FieldByName("V").SetAsFloat(1);
    ds.Post();
    // Row 01 becomes the base here, so the edit that follows is logged as an update with 1 as its
    // original, not folded into an insert.
    ds.MergeChangeLog();
    ds.Edit();
    ds.FieldByName("V").SetAsFloat(2);
    ds.Post();
    ds.Append();
    ds.FieldByName("K").SetAsString("02");
    ds.Post();

    const TChangePacket p = DecodeChangePacket(ds.Delta());
    EXPECT_TRUE(IsChangePacket(ds.Delta()));
    EXPECT_FALSE(IsChangePacket(ds.Data()));
    ASSERT_EQ(p.Changes.size(), 2u);
    EXPECT_EQ(p.Changes[0].Operation, TChange::Op::Update);
    EXPECT_EQ(p.Changes[0].Original, (std::vector<TValue>{TValue("01"), TValue(1.0)}));
    EXPECT_EQ(p.Changes[0].Current, (std::vector<TValue>{TValue("01"), TValue(2.0)}));
    EXPECT_EQ(p.Changes[1].Operation, TChange::Op::Insert);
    EXPECT_EQ(EncodeChangePacket(p), ds.Delta());

    // The cursor is on the new 02, whose insert and delete cancel out. First then moves to 01, and
    // its update turns into a delete that carries the stored V of 1, not the edited 2, so the
    // server can find the record it knows.
    ds.Delete();
    ds.First();
    ds.Delete();
    const TChangePacket d = DecodeChangePacket(ds.Delta());
    ASSERT_EQ(d.Changes.size(), 1u);
    EXPECT_EQ(d.Changes[0].Operation, TChange::Op::Delete);
    EXPECT_EQ(d.Changes[0].Original[1], TValue(1.0)) << "a delete sends the first original";
}

TEST(Packet, DeclaredFieldsKeepHandlersAndTakeColumnsByName) {
    TClientDataSet ds("cdsSit");
    TField& sit = ds.AddField({"IDSIT", TFieldType::String, 1, "Situação"});
    ds.AddField({"EXTRA", TFieldType::Float});
    // The reference is used after another field was added, so adding fields must not move the
    // existing ones.
    sit.OnGetText = [](TField& f, std::string& text, bool) {
        text = f.AsString() == "1" ? "Pendente" : "";
    };
    TDataPacket p;
    // IDSIT is the second column here but the first declared field, so columns are matched by
    // name. OTHER has no declared field and is dropped, and EXTRA has no column and stays null.
    // The declared size of 1 rules, not the packet's 5, which is why "12" is refused below.
    p.Fields = {{"OTHER", TFieldType::String, 3}, {"IDSIT", TFieldType::String, 5}};
    p.Rows = {{TValue("abc"), TValue("1")}};
    ds.SetData(EncodeDataPacket(p));
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName("IDSIT").DisplayText(), "Pendente");
    EXPECT_EQ(ds.FieldByName("IDSIT").DisplayLabel(), "Situação");
    EXPECT_TRUE(ds.FieldByName("EXTRA").IsNull());
    EXPECT_EQ(ds.FindField("OTHER"), nullptr);

    // A value too long for the declared field is refused, leaving the data as it was.
    p.Rows = {{TValue("abc"), TValue("12")}};
    EXPECT_THROW(ds.SetData(EncodeDataPacket(p)), EOperatorError);
    EXPECT_EQ(ds.FieldByName("IDSIT").AsString(), "1");
}

TEST(Packet, DataSetWithoutDeclaredFieldsTakesThePacketsFields) {
    TClientDataSet ds;
    TDataPacket p;
    p.Fields = AllTypes();
    p.Rows = {{TValue("a"), TValue(1), TValue(1234.5), TValue()}};
    ds.SetData(EncodeDataPacket(p));
    EXPECT_EQ(ds.FieldCount(), 4);
    // The display format came with the packet, since this dataset declares no fields of its own.
    EXPECT_EQ(ds.FieldByName("RATE").DisplayText(), "1.234,50");
    EXPECT_EQ(ds.Data(), EncodeDataPacket(p));
}

TEST(Packet, MalformedPacketsAreRefusedAndLeaveTheDataSetUntouched) {
    TClientDataSet ds;
    ds.AddField({"K", TFieldType::String, 2});
    ds.AddField({"D", TFieldType::DateTime});
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("K").SetAsString("01");
    ds.Post();
    const std::string before = ds.Data();
    const char* bad[] = {
        "",
        "not json",
        "[]",
        R"({"rows":[]})",
        R"({"fields":[{"name":"K","type":"string"}]})",
        R"({"fields":[{"name":"K","type":"blob"}],"rows":[]})",
        R"({"fields":[{"type":"string"}],"rows":[]})",
        R"({"fields":[{"name":"K","type":"string"}],"rows":[["a","b"]]})",
        R"({"fields":[{"name":"K","type":"string"},{"name":"D","type":"datetime"}],"rows":[["a"]]})",
        R"({"fields":[{"name":"K","type":"string"}],"rows":[[1]]})",
        R"({"fields":[{"name":"D","type":"datetime"}],"rows":[["31/12/2026"]]})",
        R"({"fields":[{"name":"K","type":"string"}],"rows":[["a"])",
        // One field to a reader that takes the first of a name, another to one that takes the
        // last: no name twice, in any case.
        R"({"fields":[{"name":"K","type":"string"},{"name":"k","type":"string"}],"rows":[]})",
        // Not JSON: the lazy reader would stop at the first text it needs, or fail inside
        // where it skipped.
        R"({"fields":[{"name":"K","type":"string"}],"rows":[]}}})",
        R"({"fields":[{"name":"#","":],"type":"float"}]})",
    };
    // A text with room past its end is read where it is: what lies there must not count.
    auto roomy = [](std::string text) {
        const std::size_t size = text.size();
        // Growing and shrinking the string leaves nines in its spare capacity, behind the
        // terminator. The parameter is moved out on return; a copy would lose that room.
        text.append(PacketPadding() + 1, '9');
        text.resize(size);
        return text;
    };
    for (const char* json : bad) {
        EXPECT_THROW(ds.SetData(json), EOperatorError) << json;
        EXPECT_THROW(ds.SetData(roomy(json)), EOperatorError) << json;
        EXPECT_EQ(ds.Data(), before) << json;
        // The insert of 01 was never merged, so a refused packet must leave this one pending
        // change as well as the rows.
        EXPECT_EQ(ds.ChangeCount(), 1);
    }
    // The same extra room around a good packet is accepted, so the refusals above are due to the
    // texts themselves.
    ds.SetData(roomy(before));
    EXPECT_EQ(ds.Data(), before);
    EXPECT_THROW(DecodeChangePacket(R"({"fields":[],"changes":[{"op":"update","new":[]}]})"),
                 EOperatorError);
}

// A batch's rows share long texts (an observation of up to 2000 characters): the compact form
// carries each once, the plain form stays as every peer reads it.
TEST(Packet, CompactDataPacketsCarryALongTextRepeatedFromTheRowAboveOnce) {
    TClientDataSet ds;
    ds.AddField({"OBS", TFieldType::String, 2000});
    ds.AddField({"COD", TFieldType::String, 20});
    ds.AddField({"V", TFieldType::Float});
    ds.CreateDataSet();
    // Both texts begin with 1992 equal letters, so a comparison that looks only at the start would
    // take them for the same. The first ends in characters that need escaping and one of two
    // bytes.
    const std::string obs = std::string(1992, 'x') + "\"\\\n\t\x01é",
                      other = std::string(1999, 'x') + "y";
    // One code is a byte short of the length from which repeats are referred to, the other exactly
    // that long.
    const std::string code15(kRepeatFrom - 1, 'c'), code16(kRepeatFrom, 'd');
    auto add = [&](const std::string& o, const std::string& c, double v) {
        ds.Append();
        ds.FieldByName("OBS").SetAsString(o);
        ds.FieldByName("COD").SetAsString(c);
        ds.FieldByName("V").SetAsFloat(v);
        ds.Post();
    };
    add(obs, code15, 1);
    add(obs, code15, 1);
    add(other, code16, 1);
    add(other, code16, 2);
    add("", code16, 2);
    add(obs, code16, 2);
    const std::string compact = EncodeDataPacket(ds, TPacketForm::Compact);
    const std::string plain = EncodeDataPacket(ds);
    // Bounded, a packet is whole or nothing.
    EXPECT_EQ(EncodeDataPacket(ds, TPacketForm::Plain, plain.size()), plain);
    // One byte too few gives no packet at all, not a shortened one, while the compact form still
    // fits the same limit.
    EXPECT_EQ(EncodeDataPacket(ds, TPacketForm::Plain, plain.size() - 1), std::nullopt);
    EXPECT_EQ(EncodeDataPacket(ds, TPacketForm::Compact, plain.size() - 1), compact);
    EXPECT_EQ(plain, ds.Data());
    EXPECT_EQ(plain.find("repeat"), std::string::npos) << "the plain form is unchanged";
    // Referred to: the observation of rows 2 and 4, the 16-byte code of rows 4 to 6. Written out:
    // the 15-byte code, the numbers, an empty value, and a text that differs from the one above.
    std::size_t refs = 0;
    for (std::size_t at = compact.find("{\"repeat\":true}"); at != std::string::npos;
         at = compact.find("{\"repeat\":true}", at + 1))
        ++refs;
    // Two observations and three codes make five. The last row writes its observation out although
    // the first rows hold the same text, because only the row directly above counts and that one
    // is empty.
    EXPECT_EQ(refs, 5u) << compact.substr(compact.find("\"rows\""), 300);
    // Each reference saves nearly 2000 bytes; 1900 leaves room for the 15 bytes of the reference
    // itself.
    EXPECT_LT(compact.size() + 2 * 1900, plain.size()) << "two observations fewer";
    EXPECT_EQ(DecodeDataPacket(compact).Rows, DecodeDataPacket(plain).Rows);
    TClientDataSet back;
    back.SetData(compact);
    EXPECT_EQ(back.Data(), plain);

    // A reference in the first row has nothing above it to repeat, and an object in place of a
    // value is accepted only when it says exactly that repeat is true.
    const char* bad[] = {
        R"({"fields":[{"name":"K","type":"string"}],"rows":[[{"repeat":true}]]})",
        R"({"fields":[{"name":"K","type":"string"}],"rows":[["a"],[{"repeat":false}]]})",
        R"({"fields":[{"name":"K","type":"string"}],"rows":[["a"],[{}]]})",
    };
    for (const char* json : bad)
        EXPECT_THROW(DecodeDataPacket(json), EOperatorError) << json;
    EXPECT_THROW(DecodeChangePacket(R"({"fields":[{"name":"K","type":"string"}],"changes":[)"
                                    R"({"op":"insert","new":["a"]},)"
                                    R"({"op":"insert","new":[{"repeat":true}]}]})"),
                 EOperatorError)
        << "change packets have no compact form";
}

// JSON has no way to write infinity, so encoding fails on the sender's side instead of producing a
// packet that the peer can't read.
TEST(Packet, NonFiniteNumbersAreNotSent) {
    TDataPacket p;
    p.Fields = {{"V", TFieldType::Float}};
    p.Rows = {{TValue(std::numeric_limits<double>::infinity())}};
    EXPECT_THROW(EncodeDataPacket(p), EOperatorError);
}

} // namespace
