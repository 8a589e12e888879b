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
    sit.OnGetText = [](TField& f, std::string& text, bool) {
        text = f.AsString() == "1" ? "Pendente" : "";
    };
    TDataPacket p;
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
    EXPECT_THROW(ds.SetData(EncodeDataPacket(p)), EDatabaseError);
    EXPECT_EQ(ds.FieldByName("IDSIT").AsString(), "1");
}

TEST(Packet, DataSetWithoutDeclaredFieldsTakesThePacketsFields) {
    TClientDataSet ds;
    TDataPacket p;
    p.Fields = AllTypes();
    p.Rows = {{TValue("a"), TValue(1), TValue(1234.5), TValue()}};
    ds.SetData(EncodeDataPacket(p));
    EXPECT_EQ(ds.FieldCount(), 4);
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
    };
    // A text with room past its end is read where it is: what lies there must not count.
    auto roomy = [](std::string text) {
        const std::size_t size = text.size();
        text.append(PacketPadding() + 1, '9');
        text.resize(size);
        return text;
    };
    for (const char* json : bad) {
        EXPECT_THROW(ds.SetData(json), EDatabaseError) << json;
        EXPECT_THROW(ds.SetData(roomy(json)), EDatabaseError) << json;
        EXPECT_EQ(ds.Data(), before) << json;
        EXPECT_EQ(ds.ChangeCount(), 1);
    }
    ds.SetData(roomy(before));
    EXPECT_EQ(ds.Data(), before);
    EXPECT_THROW(DecodeChangePacket(R"({"fields":[],"changes":[{"op":"update","new":[]}]})"),
                 EDatabaseError);
}

TEST(Packet, NonFiniteNumbersAreNotSent) {
    TDataPacket p;
    p.Fields = {{"V", TFieldType::Float}};
    p.Rows = {{TValue(std::numeric_limits<double>::infinity())}};
    EXPECT_THROW(EncodeDataPacket(p), EDatabaseError);
}

} // namespace
