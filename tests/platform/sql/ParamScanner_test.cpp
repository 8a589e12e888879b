/*
 * Feeds SQL text through two scanners and compares the rewritten text with what the chosen product
 * should receive. Named parameters are driven by a table: one test body runs once per row and
 * checks both the text and the list of names found. Positional marks get a single statement
 * scanned in both styles. No database is involved, so the expectations concern text alone.
 */
#include "platform/sql/detail/ParamScanner.h"

#include <gtest/gtest.h>

using plat::detail::ScanNamedParams;
using plat::detail::TPlaceholderStyle;

namespace {

struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    TPlaceholderStyle style;
    const char* sql;
    const char* text;
    // In placeholder order: the name at index 0 belongs to ?1 or $1, and a repeated name is listed
    // once.
    std::vector<std::string> names;
};

class ParamScanner : public ::testing::TestWithParam<Case> {};

TEST_P(ParamScanner, RewritesNamesOutsideQuotesAndComments) {
    const Case& c = GetParam();
    const auto r = ScanNamedParams(c.sql, c.style);
    EXPECT_EQ(r.Text, c.text);
    EXPECT_EQ(r.Names, c.names);
}

constexpr auto Lite = TPlaceholderStyle::SQLite;
constexpr auto Pg = TPlaceholderStyle::PostgreSQL;

// In the first row :P_C takes ?1 and :P_T takes ?2; :p_c then matches P_C regardless of case and
// reuses ?1, leaving two names for three occurrences.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamScanner,
    ::testing::Values(
        Case{"RepeatedNameOnePlaceholder",
             Lite,
             "WHERE (C = :P_C) OR (:P_T = 'T') OR INSTR(:p_c, X) <> 0",
             "WHERE (C = ?1) OR (?2 = 'T') OR INSTR(?1, X) <> 0",
             {"P_C", "P_T"}},
        Case{"PostgresNumbering", Pg, "SELECT :A, :B, :a", "SELECT $1, $2, $1", {"A", "B"}},
        Case{"QuotedTextAndDoubledQuote",
             Lite,
             "SELECT 'it''s :P_X', :P_Y",
             "SELECT 'it''s :P_X', ?1",
             {"P_Y"}},
        Case{"QuotedIdentifier",
             Lite,
             "SELECT \"a:P_X\" FROM T WHERE K = :P_K",
             "SELECT \"a:P_X\" FROM T WHERE K = ?1",
             {"P_K"}},
        Case{"LineAndBlockComments",
             Lite,
             "SELECT 1 -- :P_A\n/* :P_B */ + :P_C",
             "SELECT 1 -- :P_A\n/* :P_B */ + ?1",
             {"P_C"}},
        Case{"CastIsNotAParameter",
             Pg,
             "SELECT X::text, :P_D::date",
             "SELECT X::text, $1::date",
             {"P_D"}},
        Case{
            "ColonWithoutName", Lite, "SELECT '10:30', 10 :30, :", "SELECT '10:30', 10 :30, :", {}},
        Case{"EscapeStringOnPostgres",
             Pg,
             "SELECT E'\\' :P_X', :P_Y",
             "SELECT E'\\' :P_X', $1",
             {"P_Y"}},
        // In SQLite a backslash is an ordinary character, so the quote ends after it.
        Case{"BackslashIsPlainOnSQLite", Lite, "SELECT '\\', :P_Y", "SELECT '\\', ?1", {"P_Y"}},
        Case{"DollarQuotedBody",
             Pg,
             "SELECT $f$ :P_X $f$, $$ :P_Y $$, :P_Z",
             "SELECT $f$ :P_X $f$, $$ :P_Y $$, $1",
             {"P_Z"}},
        Case{"NestedCommentOnPostgres",
             Pg,
             "/* a /* b */ :P_X */ :P_Y",
             "/* a /* b */ :P_X */ $1",
             {"P_Y"}},
        Case{"BracketIdentifierOnSQLite",
             Lite,
             "SELECT [a:P_X] FROM T",
             "SELECT [a:P_X] FROM T",
             {}},
        Case{"UnterminatedQuoteLeftToTheProduct",
             Lite,
             "SELECT :P_A, 'abc :P_B",
             "SELECT ?1, 'abc :P_B",
             {"P_A"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

TEST(PositionalParamScanner, NumbersMarksOutsideQuotesAndCommentsOnPostgreSQL) {
    // Six question marks, of which the literal, the quoted identifier and the two comments hide
    // four... the bare ones become $1, $2 and $3, while :P_X is not this scanner's concern and
    // stays.
    const char* sql = "SELECT '?', \"a?\", ? -- ?\n, ? /* ? */, :P_X, ?";
    const auto pg = plat::detail::ScanPositionalParams(sql, TPlaceholderStyle::PostgreSQL);
    EXPECT_EQ(pg.Text, "SELECT '?', \"a?\", $1 -- ?\n, $2 /* ? */, :P_X, $3");
    EXPECT_EQ(pg.Marks, 3);
    const auto lite = plat::detail::ScanPositionalParams(sql, TPlaceholderStyle::SQLite);
    // SQLite text comes back unchanged, yet its marks are still counted.
    EXPECT_EQ(lite.Text, sql);
    EXPECT_EQ(lite.Marks, 3);
}

} // namespace
