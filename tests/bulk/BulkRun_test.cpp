// The bulk run's file of operation numbers and its counts' texts.

#include "bulk/BulkRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One row of the table below: a file's text and the numbers expected from it. Name becomes the end
// of the generated test's name, so it must be unique among the rows and hold only characters valid
// in a C++ identifier.
struct NumbersCase {
    const char* Name;
    std::string File;
    std::vector<std::string> Numbers;
};

class OperationNumbers : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(OperationNumbers, AreReadFromEitherForm) {
    // The vectors are compared whole, so order counts as well as padding: "13" must come back as
    // "0000000013", with carriage returns, surrounding blanks and empty lines gone.
    std::istringstream in(GetParam().File);
    EXPECT_EQ(zep::ReadOperationNumbers(in), GetParam().Numbers);
}

// The byte-order mark stands in a literal of its own because a hex escape takes every hex digit
// after it: "\xBF7" would be one escape, not a byte and a "7".
INSTANTIATE_TEST_SUITE_P(Files, OperationNumbers,
                         ::testing::Values(NumbersCase{"OnePerLine",
                                                       "0000000012\n13\r\n\n  0000000014  \n",
                                                       {"0000000012", "0000000013", "0000000014"}},
                                           // The list's export: a byte-order mark, ";" between
                                           // fields, a quoted field with a ";".
                                           NumbersCase{"ListExport",
                                                       "\xEF\xBB\xBF"
                                                       "Situação;Nr. Operação;Observação\r\n"
                                                       "Pendente;0000000021;\"a; b\"\r\n"
                                                       "Processado;0000000022;\r\n",
                                                       {"0000000021", "0000000022"}},
                                           NumbersCase{"BomBeforeANumber",
                                                       "\xEF\xBB\xBF"
                                                       "7\n",
                                                       {"0000000007"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OperationNumbers, ATextThatIsNoNumberIsRefusedWithItsLine) {
    for (const char* file : {"0000000001\nabc\n", "0000000001\n12345678901\n"}) {
        std::istringstream in(file);
        try {
            zep::ReadOperationNumbers(in);
            ADD_FAILURE() << file;
        } catch (const plat::EOperatorError& e) {
            EXPECT_NE(std::string(e.what()).find("Linha 2"), std::string::npos) << e.what();
        }
    }
    // This header has fields but no "Nr. Operação", so the file is refused even though "1" stands
    // under a similar title.
    std::istringstream noColumn("Situação;Número\nPendente;1\n");
    EXPECT_THROW(zep::ReadOperationNumbers(noColumn), plat::EOperatorError);
}

TEST(BulkTexts, CountsHaveTheThousandsSeparator) {
    EXPECT_EQ(zep::CountText(0), "0");
    EXPECT_EQ(zep::CountText(998), "998");
    EXPECT_EQ(zep::CountText(1998), "1.998");
    EXPECT_EQ(zep::CountText(1234567), "1.234.567");
    // 3725.4 seconds are 1 hour (3600), 2 minutes (120) and 5.4 seconds; the fraction is not
    // shown.
    EXPECT_EQ(zep::DurationText(3725.4), "01:02:05");
}

} // namespace
