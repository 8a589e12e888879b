/*
 * Checks how the header fields turn stored codes into Portuguese texts and back, and how two item
 * fields show fractional months as whole ones. Each header test starts from a fresh record in
 * insert state. Raw writes put a known code in the field, then the test either reads the display
 * and edit texts or assigns a text and looks at the code left behind. An identification text does
 * more than set its own field: it can change the closing type and also writes the operation kind
 * into a string that the fixture owns.
 */
#include "records/FieldTexts.h"

#include "platform/data/ClientDataSet.h"
#include "records/OperationRecords.h"
#include "tests/catalog/LoadedCatalogs.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

/// A header being inserted, with the transfer screen's handlers attached.
class HeaderRecord : public ::testing::Test {
protected:
    // The order matters: fields are declared before handlers are attached to them, and the dataset
    // exists before a record is appended. Append leaves the dataset in insert state, which SetText
    // needs; after a Post it throws.
    void SetUp() override {
        zep::DeclareHeaderFields(header);
        zep::AttachHeaderTextHandlers(header, zeptest::TransferMsg(), stSetTipo);
        header.CreateDataSet();
        header.Append();
    }
    plat::TField& Field(const char* name) { return header.FieldByName(name); }
    /// Sets a raw code without going through the text handlers.
    void Raw(const char* name, const char* code) { Field(name).SetAsString(code); }

    plat::TClientDataSet header{"cdsTransferContabil"};
    // Receives the operation kind from the handler. The cases expect "TC" or "R" when one is
    // written, so "?" still standing means that no kind was recorded.
    std::string stSetTipo = "?";
};

struct GetCase {
    const char* field;
    const char* code;
    const char* text;
};

void PrintTo(const GetCase& c, std::ostream* os) {
    *os << c.field << " \"" << c.code << "\"";
}

// HeaderRecord already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class CodeToText : public HeaderRecord, public ::testing::WithParamInterface<GetCase> {};

} // namespace

TEST_P(CodeToText, DisplayAndEditShowTheSameText) {
    const GetCase& c = GetParam();
    // Storing the code directly allows values outside the domain, such as situation "3", which
    // must then show as an empty text.
    Raw(c.field, c.code);
    EXPECT_EQ(Field(c.field).DisplayText(), c.text);
    EXPECT_EQ(Field(c.field).Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    FieldTexts, CodeToText,
    ::testing::Values(
        GetCase{"IDSITCAPAOPER", "1", "Pendente"}, GetCase{"IDSITCAPAOPER", "2", "Processado"},
        GetCase{"IDSITCAPAOPER", "4", "Lote Gerado"}, GetCase{"IDSITCAPAOPER", "3", ""},
        GetCase{"IDSITCAPAOPER", "", ""},
        GetCase{"IDIDENTCAPAOPER", "09", "Transferência contábil"},
        GetCase{"IDIDENTCAPAOPER", "06", "Reavaliação"}, GetCase{"IDIDENTCAPAOPER", "9", ""},
        GetCase{"IDIDENTCAPAOPER", "", ""}, GetCase{"IDTIPOFECHAOPER", "C", "Contábil"},
        GetCase{"IDTIPOFECHAOPER", "F", "Fiscal"}, GetCase{"IDTIPOFECHAOPER", "X", ""}));

namespace {

struct SetCase {
    const char* field;
    const char* before;
    const char* text;
    const char* after;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.field << " \"" << c.text << "\"";
}

class TextToCode : public HeaderRecord, public ::testing::WithParamInterface<SetCase> {};

} // namespace

TEST_P(TextToCode, StoresTheCodeOrLeavesTheFieldAsItWas) {
    const SetCase& c = GetParam();
    Raw(c.field, c.before);
    Field(c.field).SetText(c.text);
    EXPECT_EQ(Field(c.field).AsString(), c.after);
}

// A text must match exactly, case included. From "1", "Lote Gerado" stores "4", while "LOTE
// GERADO" or the code "2" typed as text leaves "1". An empty text does not clear the field: "2"
// stays.
INSTANTIATE_TEST_SUITE_P(FieldTexts, TextToCode,
                         ::testing::Values(SetCase{"IDSITCAPAOPER", "1", "Processado", "2"},
                                           SetCase{"IDSITCAPAOPER", "1", "Lote Gerado", "4"},
                                           SetCase{"IDSITCAPAOPER", "4", "Pendente", "1"},
                                           SetCase{"IDSITCAPAOPER", "1", "LOTE GERADO", "1"},
                                           SetCase{"IDSITCAPAOPER", "1", "lote gerado", "1"},
                                           SetCase{"IDSITCAPAOPER", "1", "2", "1"},
                                           SetCase{"IDSITCAPAOPER", "2", "", "2"},
                                           SetCase{"IDTIPOFECHAOPER", "C", "Fiscal", "F"},
                                           SetCase{"IDTIPOFECHAOPER", "F", "Contábil", "C"},
                                           SetCase{"IDTIPOFECHAOPER", "F", "contábil", "F"}));

namespace {

struct IdentCase {
    const char* text;
    const char* closingBefore;
    const char* ident;
    const char* closing;
    const char* kind;
};

void PrintTo(const IdentCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\" over \"" << c.closingBefore << "\"";
}

class IdentificationText : public HeaderRecord, public ::testing::WithParamInterface<IdentCase> {};

} // namespace

TEST_P(IdentificationText, SetsClosingTypeAndOperationKind) {
    const IdentCase& c = GetParam();
    // Starting at "06" makes a transfer visible as a change to "09". For a revaluation the code
    // stays the same, so the kind "R" is the sign that the text was accepted.
    Raw("IDIDENTCAPAOPER", "06");
    Raw("IDTIPOFECHAOPER", c.closingBefore);
    Field("IDIDENTCAPAOPER").SetText(c.text);
    EXPECT_EQ(Field("IDIDENTCAPAOPER").AsString(), c.ident);
    EXPECT_EQ(Field("IDTIPOFECHAOPER").AsString(), c.closing);
    EXPECT_EQ(stSetTipo, c.kind);
}

INSTANTIATE_TEST_SUITE_P(FieldTexts, IdentificationText,
                         ::testing::Values(
                             // A transfer always closes on the accounting books.
                             IdentCase{"Transferência contábil", "F", "09", "C", "TC"},
                             IdentCase{"Transferência contábil", "", "09", "C", "TC"},
                             // A revaluation keeps the closing type chosen.
                             IdentCase{"Reavaliação", "F", "06", "F", "R"},
                             IdentCase{"Reavaliação", "", "06", "", "R"},
                             // Outside the domain: nothing changes, the kind included.
                             IdentCase{"Transferência Contábil", "F", "06", "F", "?"},
                             IdentCase{"09", "F", "06", "F", "?"}));

// Post ends the insert, so the assignment is refused. The kind must not be recorded ahead of that
// refusal, or the variable would disagree with the record.
TEST_F(HeaderRecord, RefusedIdentificationLeavesTheOperationKind) {
    header.Post();
    ASSERT_EQ(header.State(), plat::TDataSetState::Browse);
    EXPECT_THROW(Field("IDIDENTCAPAOPER").SetText("Reavaliação"), plat::EDatabaseMisuse);
    EXPECT_EQ(stSetTipo, "?");
}

TEST(FieldTexts, MonthFieldsShowWholeMonths) {
    plat::TClientDataSet item("cdsItCapa");
    zep::DeclareItemFields(item);
    zep::AttachItemTextHandlers(item);
    item.CreateDataSet();
    item.Append();
    plat::TField& novo = item.FieldByName("QTMESDEPITCNOVO");
    plat::TField& ante = item.FieldByName("QTMESDEPITCANTE");
    EXPECT_EQ(novo.DisplayText(), "0") << "an empty field counts as 0";
    novo.SetText("36,01"); // typed in the system's plain form
    ante.SetAsFloat(35.999);
    // Months are rounded up, not to the nearest: 36.01 gives 37, where the nearest would be 36,
    // and 35.999 gives 36.
    EXPECT_EQ(novo.DisplayText(), "37");
    EXPECT_EQ(novo.Text(), "37");
    EXPECT_EQ(novo.AsFloat(), 36.01) << "the stored number keeps its fraction";
    EXPECT_EQ(ante.DisplayText(), "36");
}
