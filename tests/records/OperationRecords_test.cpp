/*
 * Pins down the field lists of the operation header and item datasets: name, type, size, label,
 * visibility and number format, all in a fixed order. Two tables hold the expected rows, and one
 * helper compares a dataset with a table position by position. It runs on freshly declared
 * datasets and again on one rebuilt from a data packet, so declaration and transport are held to
 * the same list. A last test checks that a dataset that already has its fields refuses more.
 */
#include "records/OperationRecords.h"

#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using plat::TFieldType;

namespace {

constexpr TFieldType S = TFieldType::String;
constexpr TFieldType D = TFieldType::DateTime;
constexpr TFieldType F = TFieldType::Float;

// One expected field. Size is the length of a string field and 0 for the date and float fields in
// the tables.
struct Expected {
    const char* name;
    TFieldType type;
    int size;
    const char* label; ///< the label the field shows (its name when it has none)
    bool hidden;
    const char* format;
};

// Row order is part of the expectation, so a new field must be added at the same position here and
// in the declaration. A field without a label repeats its name, as CDEMPRESA does; being hidden
// does not rule out a label, as IDSITCAPAOPER shows.
const std::vector<Expected> kHeader = {
    {"CDBEMATIVO", S, 10, "Bem", false, ""},
    {"CDEMPRESA", S, 2, "CDEMPRESA", true, ""},
    {"CDMOTIVOOPER", S, 6, "CDMOTIVOOPER", true, ""},
    {"CDOPEATUCAPA", S, 12, "CDOPEATUCAPA", true, ""},
    {"CDOPEINCCAPA", S, 12, "CDOPEINCCAPA", true, ""},
    {"CDOPERESPOPERA", S, 12, "CDOPERESPOPERA", true, ""},
    {"CDTIPOOPERBEM", S, 6, "CDTIPOOPERBEM", true, ""},
    {"DTCAPAOPEBEM", D, 0, "Data Operação", false, ""},
    {"DTATUCAPAOPER", D, 0, "Dara/Hora Manu.", false, ""},
    {"DTINCCAPAOPER", D, 0, "Dara/Hora Inc.", false, ""},
    {"IDIDENTCAPAOPER", S, 2, "Ident. Operação", true, ""},
    {"IDSITCAPAOPER", S, 1, "Situação", true, ""},
    {"NMBEMATIVO", S, 50, "Nome", false, ""},
    {"NMMOTIVOOPER", S, 50, "NMMOTIVOOPER", true, ""},
    {"NMOPERADOR", S, 40, "NMOPERADOR", true, ""},
    {"NRSEQCAPAOPEBEM", S, 10, "Nr. Operação", false, ""},
    {"NRSEQOPERABEM", S, 10, "NRSEQOPERABEM", true, ""},
    {"NMTIPOOPERBEM", S, 50, "Operação", false, ""},
    {"OPERATU", S, 40, "Operador Manutenção", false, ""},
    {"OPERINCL", S, 40, "Operador Inclusão", false, ""},
    {"CAPADBTNOME", S, 63, "CAPADBTNOME", true, ""},
    {"DTBAIXATOTABEMA", D, 0, "DTBAIXATOTABEMA", true, ""},
    {"IDTIPOFECHAOPER", S, 1, "Tipo Operação", false, ""},
    {"CDPATRIBEMATIVO", S, 30, "Código do Patrimônio", false, ""},
};

// These fields are visible and carry no label, so the label column repeats the name. Formats are
// set field by field: VRINIDEPBEM has one and VRITCAPAOPERA does not, so the prefix does not tell.
const std::vector<Expected> kItem = {
    {"CDTIPDEPITCANTE", S, 6, "CDTIPDEPITCANTE", false, ""},
    {"CDTIPDEPITCNOVO", S, 6, "CDTIPDEPITCNOVO", false, ""},
    {"CDBEMATIVO", S, 10, "CDBEMATIVO", false, ""},
    {"CDGRUPOITCANTE", S, 6, "CDGRUPOITCANTE", false, ""},
    {"CDGRUPOITCNOVO", S, 6, "CDGRUPOITCNOVO", false, ""},
    {"CDEMPRESA", S, 2, "CDEMPRESA", false, ""},
    {"COEFANTE", F, 0, "COEFANTE", false, ""},
    {"COEFNOVO", F, 0, "COEFNOVO", false, ""},
    {"CDOPEATUITCAPA", S, 12, "CDOPEATUITCAPA", false, ""},
    {"CDOPEINCITCAPA", S, 12, "CDOPEINCITCAPA", false, ""},
    {"DTINCITCAPAOPER", D, 0, "DTINCITCAPAOPER", false, ""},
    {"DTFINDEPBEM", D, 0, "DTFINDEPBEM", false, ""},
    {"DTINIDEPRECBEM", D, 0, "DTINIDEPRECBEM", false, ""},
    {"DTULTDEPBEM", D, 0, "DTULTDEPBEM", false, ""},
    {"DSOBSITCAPAOPER", S, 2000, "DSOBSITCAPAOPER", false, ""},
    {"DTATUITCAPAOPER", D, 0, "DTATUITCAPAOPER", false, ""},
    {"IDSIMULOPERABEM", S, 1, "IDSIMULOPERABEM", false, ""},
    {"INCENTNOVO", F, 0, "INCENTNOVO", false, ""},
    {"INCENTANTE", F, 0, "INCENTANTE", false, ""},
    {"NRSEQCAPAOPEBEM", S, 10, "NRSEQCAPAOPEBEM", false, ""},
    {"NMBEMATIVO", S, 50, "NMBEMATIVO", false, ""},
    {"NMGRUPONOVO", S, 50, "NMGRUPONOVO", false, ""},
    {"NMGRUPOANTE", S, 50, "NMGRUPOANTE", false, ""},
    {"NRSEQITCAPAOPE", S, 10, "NRSEQITCAPAOPE", false, ""},
    {"NMDEPRECNOVO", S, 50, "NMDEPRECNOVO", false, ""},
    {"NMDEPRECANTE", S, 50, "NMDEPRECANTE", false, ""},
    {"OPERINCL", S, 40, "OPERINCL", false, ""},
    {"OPERATU", S, 40, "OPERATU", false, ""},
    {"QTATUABEMATIVO", F, 0, "QTATUABEMATIVO", false, ""},
    {"QTITCAPAOPEANTE", F, 0, "QTITCAPAOPEANTE", false, ""},
    {"QTITCAPAOPENOVO", F, 0, "QTITCAPAOPENOVO", false, ""},
    {"QTMESDEPITCNOVO", F, 0, "QTMESDEPITCNOVO", false, ""},
    {"QTMESDEPITCANTE", F, 0, "QTMESDEPITCANTE", false, ""},
    {"VRITCAPAOPERA", F, 0, "VRITCAPAOPERA", false, ""},
    {"VRINIDEPBEM", F, 0, "VRINIDEPBEM", false, "#,##0.00"},
    {"VRJADEPBEMATIVO", F, 0, "VRJADEPBEMATIVO", false, "#,##0.00"},
    {"VRFALTADEPNOVO", F, 0, "VRFALTADEPNOVO", false, ""},
    {"VRFALTADEPANTE", F, 0, "VRFALTADEPANTE", false, "#,##0.00"},
    {"VRTAXDEPITCANTE", F, 0, "VRTAXDEPITCANTE", false, "#,##0.00"},
    {"VRFALTADEPBEM", F, 0, "VRFALTADEPBEM", false, "#,##0.00"},
    {"VRTAXDEPITCNOVO", F, 0, "VRTAXDEPITCNOVO", false, "#,##0.00"},
    {"VRULTDEPBEM", F, 0, "VRULTDEPBEM", false, "#,##0.00"},
    {"VRAQUIBEMATIVO", F, 0, "VRAQUIBEMATIVO", false, "#,##0.00"},
};

// Compares by index, not by name, so two swapped fields fail even though both exist.
void ExpectFields(plat::TDataSet& ds, const std::vector<Expected>& expected) {
    // The counts must agree before the loop, which uses the dataset's count to index the expected
    // rows. ASSERT_EQ returns from this helper only; the calling test goes on.
    ASSERT_EQ(ds.FieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const plat::TField& f = ds.Fields(i);
        const Expected& e = expected[static_cast<std::size_t>(i)];
        // Failures in this pass name the position counted from 1, so the first header row reads "1
        // CDBEMATIVO".
        SCOPED_TRACE(std::to_string(i + 1) + " " + e.name);
        EXPECT_EQ(f.FieldName(), e.name);
        EXPECT_EQ(f.DataType(), e.type);
        EXPECT_EQ(f.Size(), e.size);
        EXPECT_EQ(f.DisplayLabel(), e.label);
        EXPECT_EQ(f.Visible(), !e.hidden);
        EXPECT_EQ(f.DisplayFormat(), e.format);
    }
}

} // namespace

TEST(OperationRecords, HeaderDeclaresEveryFieldInOrder) {
    plat::TClientDataSet ds{std::string(zep::kHeaderDataSetName)};
    zep::DeclareHeaderFields(ds);
    ExpectFields(ds, kHeader);
    // Display width is not a column of the tables, so this one is checked apart.
    EXPECT_EQ(ds.FieldByName("DTCAPAOPEBEM").DisplayWidth(), 20);
}

TEST(OperationRecords, ItemDeclaresEveryFieldInOrder) {
    plat::TClientDataSet ds{std::string(zep::kItemDataSetName)};
    zep::DeclareItemFields(ds);
    ExpectFields(ds, kItem);
}

TEST(OperationRecords, PacketCarriesTheDeclaredFieldsInOrder) {
    // The batch screen builds its records from these definitions and the server reads the packet
    // by position, so a packet read back without declarations must show the same fields.
    plat::TClientDataSet sent("cdsItCapa");
    zep::DeclareItemFields(sent);
    sent.CreateDataSet();
    sent.Append();
    sent.FieldByName("CDEMPRESA").SetAsString("01");
    sent.FieldByName("IDSIMULOPERABEM").SetAsString("R");
    // 36.5 has an exact binary form, so the equality check after the round trip does not depend on
    // rounding.
    sent.FieldByName("QTMESDEPITCNOVO").SetAsFloat(36.5);
    sent.Post();

    plat::TClientDataSet received("cdsItCapa");
    received.SetData(sent.Data());
    // This dataset declared nothing itself, so what matches here came with the packet: sizes,
    // visibility and formats such as that of VRINIDEPBEM as well as names.
    ExpectFields(received, kItem);
    EXPECT_EQ(received.FieldByName("CDEMPRESA").AsString(), "01");
    EXPECT_EQ(received.FieldByName("QTMESDEPITCNOVO").AsFloat(), 36.5);
}

TEST(OperationRecords, RefusesASecondDeclaration) {
    plat::TClientDataSet ds("cdsTransferContabil");
    zep::DeclareHeaderFields(ds);
    // Neither list may be added on top of an existing one, whether the same or the other. The
    // count stays at the header's 24, so a refused call must leave nothing half added.
    EXPECT_THROW(zep::DeclareHeaderFields(ds), std::logic_error);
    EXPECT_THROW(zep::DeclareItemFields(ds), std::logic_error);
    EXPECT_EQ(ds.FieldCount(), 24);
}
