// Especificação lines over the server: the validation's row counts, the write of a line's
// changes and the load of a type's lines.

#include "tests/appserver/LineFixture.h"

#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zeptest;
using plat::TClientDataSet;
using plat::TRemoteValue;
using plat::TValue;
using zep::server::TProduct;

namespace {

// A pending revaluation (type 000006: date, number and text especificações) whose item has its
// technician; a pending revaluation of type 000007 (date only) holding a text line of a
// especificação no longer linked to its type; a processed revaluation.
void SeedLines(TModuleClient& c) {
    InsertOperation(c.Db(), {"0000000901", "0000000008", "000006"});
    InsertCharacteristicLine(c.Db(), "0000000901", "000003", "Eng. Ana Lima");
    InsertOperation(c.Db(), {"0000000903", "0000000009", "000007"});
    InsertCharacteristicLine(c.Db(), "0000000903", "000003", "Eng. Rui Dias");
    InsertOperation(c.Db(), {"0000000904", "0000000010", "000006", "2"});
}

std::vector<std::string> Codes(TClientDataSet& ds) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.FieldByName("CDESPECIFICABEM").AsString());
    return out;
}

// ---- the validation's row count: none, not registered for the type; one, accepted; two, the
// item already has a line of it. The screen asks while a new line is typed and again, about its
// unchanged code, while an existing line is edited.

struct CountCase {
    const char* Name;
    std::vector<TRemoteValue> Args;
    std::vector<std::string> Codes;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.Name;
}

class CharacteristicValidation : public testing::TestWithParam<std::tuple<TProduct, CountCase>> {};

TEST_P(CharacteristicValidation, AnswersByItsRowCount) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    SeedLines(client);
    auto rows = client.Load("GetVdEspec", c.Args);
    EXPECT_EQ(Codes(*rows), c.Codes);
    if (!c.Codes.empty()) {
        rows->First();
        EXPECT_FALSE(rows->FieldByName("NMESPECIFICABEM").AsString().empty());
        EXPECT_EQ(rows->FieldByName("IDESPECIFICABEM").AsString().size(), 2u);
    }
}

std::vector<TRemoteValue> VdCharacteristic(const char* code, const char* number, const char* type) {
    return {Txt("01"), Txt(code), Txt(number), Txt(number), Txt(type)};
}

const CountCase kCountCases[] = {
    {"NewLine_NotLinkedToTheType", VdCharacteristic("000004", "0000000901", "000006"), {}},
    {"NewLine_Unknown", VdCharacteristic("999999", "0000000901", "000006"), {}},
    {"NewLine_NoType", VdCharacteristic("000002", "0000000901", ""), {}},
    {"NewLine_Free", VdCharacteristic("2", "0000000901", "000006"), {"000002"}},
    {"NewLine_ItemHasItAlready",
     VdCharacteristic("000003", "0000000901", "000006"),
     {"000003", "000003"}},
    {"NewLine_OnlyAnotherItemHasIt",
     VdCharacteristic("000003", "0000000904", "000006"),
     {"000003"}},
    {"EditedLine_ItsOwnCode",
     VdCharacteristic("000003", "0000000901", "000006"),
     {"000003", "000003"}},
    {"EditedLine_UnlinkedSince", VdCharacteristic("000003", "0000000903", "000007"), {}},
};

INSTANTIATE_TEST_SUITE_P(Products, CharacteristicValidation,
                         testing::Combine(BothProducts(), testing::ValuesIn(kCountCases)),
                         ProductCaseName());

// ---- writes

std::unique_ptr<TClientDataSet> Lines(TModuleClient& c, const std::string& number) {
    return c.Load("GetEspecItCapaOper", {Txt("01"), Txt(number), Txt(number)});
}

/// A new line as the screen fills it before posting; the caller sets its value and posts.
void NewLine(TClientDataSet& ds, const std::string& number, const std::string& code,
             const std::string& item = {}) {
    ds.Append();
    ds.FieldByName("CDEMPRESA").SetAsString("01");
    ds.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    ds.FieldByName("NRSEQCAPAOPEBEM").SetAsString(number);
    ds.FieldByName("NRSEQITCAPAOPE").SetAsString(item.empty() ? number : item);
    ds.FieldByName("CDESPECIFICABEM").SetAsString(code);
    // Whatever the packet says, the stamps are the session's.
    ds.FieldByName("CDOPEINCESPOPER").SetAsString("000000000003");
}

void Send(TModuleClient& c, TClientDataSet& ds) {
    c.Call("SetEspecOperaBem", {Pkt(ds.Delta())});
    ds.MergeChangeLog();
}

/// Every stored line, as one text: a refused write must leave it as it was.
std::string StoredLines(TModuleClient& c) {
    std::string out;
    c.Db().QueryEach("SELECT * FROM ESPECITCAPAOPER ORDER BY NRSEQCAPAOPEBEM, CDESPECIFICABEM", {},
                     [&](const zep::server::TRow& r) {
                         for (const TValue& v : r)
                             out += (v.IsText() ? v.Text() : v.IsNull() ? "-" : "#") + "|";
                         out += "\n";
                     });
    return out;
}

class CharacteristicLines : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 12);
        SeedLines(*client_);
    }
    std::string Line(const std::string& number, const std::string& code, const char* column) {
        return QueryText(client_->Db(), std::string("SELECT ") + column +
                                            " FROM ESPECITCAPAOPER WHERE NRSEQCAPAOPEBEM = '" +
                                            number + "' AND CDESPECIFICABEM = '" + code + "'");
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(CharacteristicLines, LinesAreInsertedEditedAndDeletedOneChangeAtATime) {
    auto lines = Lines(*client_, "0000000901");
    NewLine(*lines, "0000000901", "2");
    lines->FieldByName("VRESPECITCAPAOP").SetAsString("1,5");
    lines->Post();
    Send(*client_, *lines);
    NewLine(*lines, "0000000901", "000001");
    lines->FieldByName("DTESPECITCAPAOP").SetAsDateTime(plat::TDateTime::Encode(2004, 5, 12));
    lines->Post();
    Send(*client_, *lines);
    EXPECT_EQ(Line("0000000901", "000002", "VRESPECITCAPAOP"), "1,5");
    EXPECT_EQ(Line("0000000901", "000002", "CDOPEINCESPOPER"), "000000000001");
    EXPECT_EQ(Line("0000000901", "000002", "IDSIMULOPERABEM"), "R");

    lines = Lines(*client_, "0000000901");
    EXPECT_EQ(Codes(*lines), (std::vector<std::string>{"000001", "000002", "000003"}));
    ASSERT_TRUE(lines->Locate("CDESPECIFICABEM", {TValue("000001")}));
    EXPECT_EQ(lines->FieldByName("DTESPECITCAPAOP").AsDateTime(),
              plat::TDateTime::Encode(2004, 5, 12));
    ASSERT_TRUE(lines->Locate("CDESPECIFICABEM", {TValue("000003")}));
    lines->Edit();
    lines->FieldByName("DSESPECITCAPAOP").SetAsString("Eng. Bruno Reis");
    lines->Post();
    Send(*client_, *lines);
    EXPECT_EQ(Line("0000000901", "000003", "DSESPECITCAPAOP"), "Eng. Bruno Reis");
    EXPECT_EQ(Line("0000000901", "000003", "CDOPEATUESPOPER"), "000000000001");
    EXPECT_EQ(Line("0000000901", "000003", "CDOPEINCESPOPER"), "000000000002");

    ASSERT_TRUE(lines->Locate("CDESPECIFICABEM", {TValue("000002")}));
    lines->Delete();
    const std::string deletion = lines->Delta();
    client_->Call("SetEspecOperaBem", {Pkt(deletion)});
    client_->Call("SetEspecOperaBem", {Pkt(deletion)}); // a repeat after a lost reply
    EXPECT_EQ(Codes(*Lines(*client_, "0000000901")),
              (std::vector<std::string>{"000001", "000003"}));
    EXPECT_TRUE(client_->Call("SetEspecOperaBem", {Empty()}).Value.IsEmpty());
}

TEST_P(CharacteristicLines, LoadGivesTheItemTheTypesMissingLinesOnce) {
    const auto load = [&] {
        client_->Call("SetCarregaEspec",
                      {Txt("6"), Txt("01"), Txt("901"), Txt("901"), Txt("000000000003")});
    };
    load();
    auto lines = Lines(*client_, "0000000901");
    EXPECT_EQ(Codes(*lines), (std::vector<std::string>{"000001", "000002", "000003"}));
    EXPECT_EQ(Line("0000000901", "000003", "DSESPECITCAPAOP"), "Eng. Ana Lima");
    for (const char* code : {"000001", "000002"}) {
        for (const char* value : {"DSESPECITCAPAOP", "DTESPECITCAPAOP", "VRESPECITCAPAOP"})
            EXPECT_EQ(Line("0000000901", code, value), "") << code << " " << value;
        EXPECT_EQ(Line("0000000901", code, "IDSIMULOPERABEM"), "R");
        EXPECT_EQ(Line("0000000901", code, "CDOPEINCESPOPER"), "000000000001");
        EXPECT_EQ(Line("0000000901", code, "CDOPEATUESPOPER"), "000000000001");
    }
    const std::string once = StoredLines(*client_);
    load();
    EXPECT_EQ(StoredLines(*client_), once);
    // The kinds come with the lines, so the screen can take the values they ask for.
    ASSERT_TRUE(lines->Locate("CDESPECIFICABEM", {TValue("000002")}));
    EXPECT_EQ(lines->FieldByName("IDESPECIFICABEM").AsString(), "02");
}

// ---- refusals: each prepares its call (and what another operator did meanwhile); the call is
// refused with the message and leaves every line as it was.

class CharacteristicRefusal : public testing::TestWithParam<std::tuple<TProduct, RefusalCase>> {};

TEST_P(CharacteristicRefusal, IsClearAndWritesNothing) {
    const auto& [product, c] = GetParam();
    ZEP_SKIP_UNLESS_PRODUCT(product);
    TModuleClient client(product, 12);
    SeedLines(client);
    const TPrepared call = c.Prepare(client);
    const std::string before = StoredLines(client);
    EXPECT_EQ(ErrorOf(call), c.Message);
    EXPECT_EQ(StoredLines(client), before);
}

/// A new line with a value of a kind in the given column.
std::function<TPrepared(TModuleClient&)> Insert(std::string number, std::string code,
                                                std::vector<std::pair<const char*, TValue>> values,
                                                std::string item = {}) {
    return [=](TModuleClient& c) -> TPrepared {
        auto ds = std::shared_ptr<TClientDataSet>(Lines(c, number));
        NewLine(*ds, number, code, item);
        for (const auto& [column, value] : values)
            ds->FieldByName(column).SetValue(value);
        ds->Post();
        return [&c, ds] { Send(c, *ds); };
    };
}

/// An edit of a stored line of operation 901 or 903.
std::function<TPrepared(TModuleClient&)> Edit(std::string number, const char* column, TValue value,
                                              std::string meanwhile = {}) {
    return [=](TModuleClient& c) -> TPrepared {
        auto ds = std::shared_ptr<TClientDataSet>(Lines(c, number));
        if (!meanwhile.empty())
            c.Db().Exec(meanwhile, {});
        ds->Edit();
        ds->FieldByName(column).SetValue(value);
        ds->Post();
        return [&c, ds] { Send(c, *ds); };
    };
}

TPrepared Load(TModuleClient& c, const char* type, const char* number, const char* item) {
    return [&c, type, number, item] {
        c.Call("SetCarregaEspec",
               {Txt(type), Txt("01"), Txt(number), Txt(item), Txt("000000000001")});
    };
}

const std::string kLine901 = "Especificação 000002 do item 0000000901 da operação 0000000901 da "
                             "empresa 01: ";
const std::string kLine903 = "Especificação 000003 do item 0000000903 da operação 0000000903 da "
                             "empresa 01: ";

const RefusalCase kRefusals[] = {
    {"OperationProcessed", Insert("0000000904", "000002", {{"VRESPECITCAPAOP", "1"}}),
     "Operação 0000000904 da empresa 01: as especificações só podem ser alteradas enquanto a "
     "operação está pendente"},
    {"UnknownOperation", Insert("0000009999", "000002", {{"VRESPECITCAPAOP", "1"}}),
     "Operação 0000009999 da empresa 01: operação não cadastrada"},
    {"NotLinkedToTheType", Insert("0000000901", "000004", {{"DSESPECITCAPAOP", "12/2004"}}),
     "Especificação 000004 do item 0000000901 da operação 0000000901 da empresa 01: "
     "Especificação não cadastrada. (tipo de operação 000006)"},
    {"ItemHasItAlready", Insert("0000000901", "3", {{"DSESPECITCAPAOP", "Outro"}}),
     "Especificação 000003 do item 0000000901 da operação 0000000901 da empresa 01: "
     "Especificação já cadastrada."},
    {"ValueOfItsKindMissing", Insert("0000000901", "000002", {{"DSESPECITCAPAOP", "1,5"}}),
     kLine901 + "Valor deve ser informado"},
    {"BlankValue", Insert("0000000901", "000002", {{"VRESPECITCAPAOP", "  "}}),
     kLine901 + "Valor deve ser informado"},
    {"AnotherKindsValueToo",
     Insert("0000000901", "000002", {{"VRESPECITCAPAOP", "1"}, {"DSESPECITCAPAOP", "um"}}),
     kLine901 + "o campo DSESPECITCAPAOP deve ficar vazio numa especificação do tipo 02"},
    {"LineOfAnotherItem", Insert("0000000901", "000002", {{"VRESPECITCAPAOP", "1"}}, "0000000904"),
     "Especificação 000002 do item 0000000904 da operação 0000000901 da empresa 01: o item "
     "0000000904 não é o item da operação (0000000901)"},
    {"CodeChanged", Edit("0000000901", "CDESPECIFICABEM", TValue("000002")),
     "Especificação 000003 do item 0000000901 da operação 0000000901 da empresa 01: empresa, "
     "operação, item e especificação não podem ser alterados"},
    {"SimulationIndicatorChanged", Edit("0000000901", "IDSIMULOPERABEM", TValue("S")),
     "Especificação 000003 do item 0000000901 da operação 0000000901 da empresa 01: indicador de "
     "simulação inválido"},
    {"ChangedByAnotherOperator",
     Edit("0000000901", "DSESPECITCAPAOP", TValue("Eng. Bruno Reis"),
          "UPDATE ESPECITCAPAOPER SET DSESPECITCAPAOP = 'Eng. Carla Souza'"),
     "Especificação 000003 do item 0000000901 da operação 0000000901 da empresa 01: registro "
     "alterado por outro operador (campo DSESPECITCAPAOP). Atualize a consulta e repita a "
     "operação."},
    {"DeletedByAnotherOperator",
     Edit("0000000901", "DSESPECITCAPAOP", TValue("Eng. Bruno Reis"),
          "DELETE FROM ESPECITCAPAOPER WHERE NRSEQCAPAOPEBEM = '0000000901'"),
     "Especificação 000003 do item 0000000901 da operação 0000000901 da empresa 01: registro "
     "excluído por outro operador"},
    {"EditOfALineUnlinkedSince", Edit("0000000903", "DSESPECITCAPAOP", TValue("Eng. Rui Dias Jr.")),
     kLine903 + "Especificação não cadastrada. (tipo de operação 000007)"},
    {"LinesOfTwoOperations",
     [](TModuleClient& c) -> TPrepared {
         auto ds = std::shared_ptr<TClientDataSet>(Lines(c, "0000000901"));
         NewLine(*ds, "0000000901", "000002");
         ds->FieldByName("VRESPECITCAPAOP").SetAsString("1");
         ds->Post();
         NewLine(*ds, "0000000903", "000001");
         ds->FieldByName("DTESPECITCAPAOP").SetAsDateTime(plat::TClock::Today());
         ds->Post();
         return [&c, ds] { Send(c, *ds); };
     },
     "Especificação 000001 do item 0000000903 da operação 0000000903 da empresa 01: um pacote "
     "deve conter registros de uma só operação"},
    {"NumberTooLongForItsField",
     [](TModuleClient& c) -> TPrepared {
         // The screen's field holds 9 characters; a client that sends more is refused, not cut.
         plat::TChangePacket p;
         for (const char* f : {"CDEMPRESA", "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE", "CDESPECIFICABEM",
                               "VRESPECITCAPAOP"})
             p.Fields.emplace_back(f);
         p.Changes.push_back({plat::TChange::Op::Insert,
                              {},
                              {TValue("01"), TValue("0000000901"), TValue("0000000901"),
                               TValue("000002"), TValue("1234567,89")}});
         const std::string packet = plat::EncodeChangePacket(p);
         return [&c, packet] { c.Call("SetEspecOperaBem", {Pkt(packet)}); };
     },
     kLine901 + "o campo VRESPECITCAPAOP excede 9 caracteres"},
    {"LoadForAnotherType", [](TModuleClient& c) { return Load(c, "000007", "901", "901"); },
     "Operação 0000000901 da empresa 01: o tipo de operação 000007 não é o da operação (000006)"},
    {"LoadOfAProcessedOperation", [](TModuleClient& c) { return Load(c, "000006", "904", "904"); },
     "Operação 0000000904 da empresa 01: as especificações só podem ser carregadas enquanto a "
     "operação está pendente"},
    {"LoadForAnotherItem", [](TModuleClient& c) { return Load(c, "000006", "901", "904"); },
     "Operação 0000000901 da empresa 01: o item 0000000904 não é o item da operação"},
};

INSTANTIATE_TEST_SUITE_P(Products, CharacteristicRefusal,
                         testing::Combine(BothProducts(), testing::ValuesIn(kRefusals)),
                         ProductCaseName());
INSTANTIATE_TEST_SUITE_P(Products, CharacteristicLines, BothProducts(), ProductName);

} // namespace
