/*
 * Checks the functions that turn stored codes into the words a user reads, and back. Literal
 * inputs go in and the returned text is compared, through two parameterised tables and three plain
 * tests. The closing type functions take no catalogue, whereas the situation texts are looked up
 * in the message catalogue passed in, so those tests must supply one. The tests share no state.
 */
#include "records/CodeDomains.h"

#include "tests/catalog/LoadedCatalogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace {

struct MonthsCase {
    double months;
    const char* text;
};

void PrintTo(const MonthsCase& c, std::ostream* os) {
    *os << c.months;
}

class MonthsRule : public ::testing::TestWithParam<MonthsCase> {};

} // namespace

// Months round up towards positive infinity: 36.01 gives 37, -2.5 gives -2, and -0.5 gives 0
// without a minus sign. NaN and infinity give an empty text, and 1e15 + 0.5 must come out as plain
// digits, not in exponent form.
TEST_P(MonthsRule, PartialMonthCountsAsWhole) {
    EXPECT_EQ(zep::MonthsText(GetParam().months), GetParam().text) << GetParam().months;
}

INSTANTIATE_TEST_SUITE_P(
    CodeDomains, MonthsRule,
    ::testing::Values(MonthsCase{36, "36"}, MonthsCase{36.01, "37"}, MonthsCase{35.999, "36"},
                      MonthsCase{0, "0"}, MonthsCase{0.001, "1"}, MonthsCase{-2.5, "-2"},
                      MonthsCase{-3, "-3"}, MonthsCase{-0.5, "0"},
                      MonthsCase{1e15 + 0.5, "1000000000000001"}, MonthsCase{std::nan(""), ""},
                      MonthsCase{std::numeric_limits<double>::infinity(), ""}));

namespace {

struct KindCase {
    const char* identification;
    const char* kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << "\"" << c.identification << "\"";
}

class OperationKind : public ::testing::TestWithParam<KindCase> {};

} // namespace

TEST_P(OperationKind, AgreesWithIdentificationBothWays) {
    const KindCase& c = GetParam();
    EXPECT_EQ(zep::OperationKindOf(c.identification), c.kind);
    // Unknown identifications share the empty kind, which therefore has no single identification
    // to map back to.
    if (*c.kind) {
        EXPECT_EQ(zep::IdentificationOf(c.kind), c.identification);
    }
}

INSTANTIATE_TEST_SUITE_P(CodeDomains, OperationKind,
                         ::testing::Values(KindCase{"09", "TC"}, KindCase{"06", "R"},
                                           KindCase{"9", ""}, KindCase{"", ""}));

// Unlike OperationKindOf, which gives an empty kind for "9", this lookup falls back to "R" for the
// other values tried here.
TEST(CodeDomains, TypeClassNineIsTheOnlyTransfer) {
    EXPECT_EQ(zep::OperationKindOfTypeClass("09"), "TC");
    for (const char* other : {"06", "9", "", "90", "01"})
        EXPECT_EQ(zep::OperationKindOfTypeClass(other), "R") << other;
    EXPECT_EQ(zep::IdentificationOf("tc"), "") << "kinds are case-sensitive";
}

TEST(CodeDomains, ClosingTypeWordsAndChoiceEntries) {
    EXPECT_EQ(zep::ClosingTypeText("C"), "Contábil");
    EXPECT_EQ(zep::ClosingTypeText("F"), "Fiscal");
    EXPECT_EQ(zep::ClosingTypeText("c"), "");
    EXPECT_EQ(zep::ClosingTypeCode("Contábil"), "C");
    EXPECT_EQ(zep::ClosingTypeCode("Fiscal"), "F");
    // A text outside the domain yields a result that tests false, while the lookup from code to
    // text returns an empty text.
    EXPECT_FALSE(zep::ClosingTypeCode("fiscal"));
    EXPECT_FALSE(zep::ClosingTypeCode("C")) << "a code is not a text";
    EXPECT_EQ(zep::ClosingTypeChoiceIndex("C"), 0);
    EXPECT_EQ(zep::ClosingTypeChoiceIndex("F"), 1);
    EXPECT_EQ(zep::ClosingTypeChoiceIndex(""), -1);
}

TEST(CodeDomains, TextsComeFromTheCatalogueGiven) {
    // A catalogue with other wording changes what the codes read as, both ways.
    TMessages other;
    // Items are KEY|text pairs, and both lookups use the text after the bar: "No lote" under
    // LOTEGERADO reads back as "4".
    other.SetItems({"PENDENTE|Aguardando", "PROCESSADO|Feito", "LOTEGERADO|No lote"});
    EXPECT_EQ(zep::SituationText(other, "1"), "Aguardando");
    EXPECT_EQ(zep::SituationCode(other, "No lote"), "4");
    EXPECT_FALSE(zep::SituationCode(other, "Pendente"));
    // The batch screen's catalogue has no situation texts: asking it is a programming error.
    EXPECT_THROW(zep::SituationText(zeptest::BatchMsg(), "1"), std::logic_error);
}
