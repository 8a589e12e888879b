/*
 * Checks how cells become text for a spreadsheet. A cell that would run as a formula gets a
 * leading apostrophe, a signed number stays as it is, and separators, quotes or line breaks put
 * the cell in quotes. The table tries single fields, the last test whole rows written to a stream.
 */
#include "platform/data/CsvWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace plat;

struct CsvFieldCase {
    const char* cell;
    const char* written;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(CsvFieldTest, FormulasAreInertAndNumbersStayNumbers) {
    EXPECT_EQ(TCsvWriter::Field(GetParam().cell), GetParam().written) << GetParam().cell;
}

// Where both apply, the apostrophe lands inside the quotes: =A1;B1 comes out as "'=A1;B1".
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvFieldTest,
    ::testing::Values(CsvFieldCase{"Edificações", "Edificações"}, CsvFieldCase{"", ""},
                      // What a spreadsheet would run.
                      CsvFieldCase{"=1+1", "'=1+1"}, CsvFieldCase{"+55 11 4000", "'+55 11 4000"},
                      CsvFieldCase{"-2+3", "'-2+3"}, CsvFieldCase{"-", "'-"},
                      CsvFieldCase{"@SOMA(A1)", "'@SOMA(A1)"},
                      CsvFieldCase{"  =HIPERLINK(\"x\")", "\"'  =HIPERLINK(\"\"x\"\")\""},
                      CsvFieldCase{"\t=1", "'\t=1"}, CsvFieldCase{"=A1;B1", "\"'=A1;B1\""},
                      // Numbers as the screens show them.
                      CsvFieldCase{"-1.234,56", "-1.234,56"}, CsvFieldCase{"+2", "+2"},
                      CsvFieldCase{"-0,5", "-0,5"}, CsvFieldCase{"1.234,56", "1.234,56"},
                      // Quoting.
                      CsvFieldCase{"a;b", "\"a;b\""},
                      CsvFieldCase{"diz \"sim\"", "\"diz \"\"sim\"\"\""},
                      CsvFieldCase{"linha\r\noutra", "\"linha\r\noutra\""}));

TEST(CsvWriter, StartsWithTheByteOrderMarkAndEndsEachRowWithCrLf) {
    std::ostringstream out;
    TCsvWriter csv(out);
    csv.Row({"Grupo", "Descrição", "Saldo"});
    csv.Row({"000001", "=cmd|' /C calc'!A0", "-10,5"});
    // The escape \xBF ends at the G, which is no hexadecimal digit; a first heading starting with
    // A to F would be read into it.
    EXPECT_EQ(out.str(), "\xEF\xBB\xBFGrupo;Descrição;Saldo\r\n"
                         "000001;'=cmd|' /C calc'!A0;-10,5\r\n");
}
