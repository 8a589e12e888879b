/*
 * Checks how numbers, dates and amounts in cents are written for Brazilian users and read back.
 * Numbers use a comma for decimals and dates the day first, while the ISO form is a second way of
 * writing dates with its own limits on the year. Tables cover the number formats, and the other
 * tests pair accepted texts with refused ones. One test fixes the clock, which is shared, and
 * releases it again.
 */
#include "platform/data/Format.h"

#include <gtest/gtest.h>

using namespace plat;

struct FormatCase {
    const char* picture;
    double value;
    const char* text;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, FormatsWithTheBrazilianSeparators) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFloat(c.picture, c.value), c.text);
}

// Rounding goes by the decimal digits: 2.675 is stored slightly below that value and still gives
// 2,68. A carry can add a group, as 999.995 becoming 1.000,00 shows, and a negative that rounds to
// zero loses its sign. An empty picture writes the plain number.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    ::testing::Values(
        FormatCase{"#,##0.00", 1234567.891, "1.234.567,89"}, FormatCase{"#,##0.00", 0, "0,00"},
        FormatCase{"#,##0.00", 25, "25,00"}, FormatCase{"#,##0.00", -1234.5, "-1.234,50"},
        FormatCase{"#,##0.00", 2.675, "2,68"}, FormatCase{"#,##0.00", 999.995, "1.000,00"},
        FormatCase{"#,##0.00", -0.001, "0,00"}, FormatCase{"0.00", 1234.5, "1234,50"},
        FormatCase{"0.##", 1.5, "1,5"}, FormatCase{"0", 7.5, "8"}, FormatCase{"", 27.5, "27,5"}));

struct PlainCase {
    double value;
    const char* text;
};

class PlainNumberTest : public ::testing::TestWithParam<PlainCase> {};

// The comparison of the value read is exact, so the text must carry enough digits to give back the
// same double, as the sixteen of one third do.
TEST_P(PlainNumberTest, WritesShortestDigitsAndReadsThemBack) {
    const auto& c = GetParam();
    EXPECT_EQ(FloatToText(c.value), c.text);
    EXPECT_EQ(TextToFloat(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Numbers, PlainNumberTest,
                         ::testing::Values(PlainCase{0, "0"}, PlainCase{1.5, "1,5"},
                                           PlainCase{-2, "-2"}, PlainCase{0.1, "0,1"},
                                           PlainCase{1234567.25, "1234567,25"},
                                           PlainCase{1.0 / 3.0, "0,3333333333333333"},
                                           PlainCase{1e20, "100000000000000000000"}));

// Plain reading takes no thousands separator, so a text grouped by FormatFloat, such as 1.234,5,
// can't be read back here. Spaces around the number are ignored, but not inside it.
TEST(PlainNumber, RefusesOtherFormsNamingTheValue) {
    for (const char* bad : {"1.5", "1.234,5", "abc", "", "1,", ",5", "+1", "1e5", "1 2"}) {
        try {
            TextToFloat(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(TextToFloat(" 12,5 "), 12.5);
}

TEST(PlainDate, MidnightHasNoTimeAndOtherTimesDo) {
    EXPECT_EQ(DateTimeToText(TDateTime::Encode(2026, 3, 15)), "15/03/2026");
    EXPECT_EQ(DateTimeToText(TDateTime::Encode(2026, 3, 15, 9, 5, 7)), "15/03/2026 09:05:07");
    EXPECT_EQ(TextToDateTime("29/02/2024"), TDateTime::Encode(2024, 2, 29));
    EXPECT_EQ(TextToDateTime("15/03/2026 09:05:07"), TDateTime::Encode(2026, 3, 15, 9, 5, 7));
    // Day and month need two digits and the year four, the day must exist in that month, and an
    // input mask left blank is not a date.
    for (const char* bad : {"29/02/2026", "31/04/2026", "2026-03-15", "1/3/2026", "15/03/26",
                            "  /  /    ", "15/03/2026 25:00:00"})
        EXPECT_THROW(TextToDateTime(bad), EConvertError) << bad;
}

TEST(PlainDate, ZeroDateIsThirtiethOfDecember1899AndDayArithmeticIsInDays) {
    EXPECT_EQ(DateToText(TDateTime()), "30/12/1899");
    EXPECT_TRUE(TDateTime::Encode(1899, 12, 30).IsZero());
    // 15 March minus 30 days: 13 February in a common year, 14 February in a leap year.
    EXPECT_EQ(TDateTime::Encode(2026, 3, 15).AddDays(-30), TDateTime::Encode(2026, 2, 13));
    EXPECT_EQ(TDateTime::Encode(2024, 3, 15).AddDays(-30), TDateTime::Encode(2024, 2, 14));
}

TEST(IsoDate, RoundTripsWithMillisecondsAndReadsDateOnly) {
    const TDateTime t = TDateTime::Encode(2026, 12, 31, 23, 59, 58, 125);
    EXPECT_EQ(DateTimeToIso(t), "2026-12-31T23:59:58.125");
    EXPECT_EQ(IsoToDateTime(DateTimeToIso(t)), t);
    EXPECT_EQ(IsoToDateTime("2026-03-15"), TDateTime::Encode(2026, 3, 15));
    EXPECT_EQ(IsoToDateTime("2026-03-15 10:20"), TDateTime::Encode(2026, 3, 15, 10, 20));
    EXPECT_THROW(IsoToDateTime("2026-02-30T00:00:00"), EConvertError);
    EXPECT_THROW(IsoToDateTime("2026-03-15X"), EConvertError);
    // The day after the last one would be written as year 0000 and sort before every other.
    EXPECT_EQ(DateTimeToIso(TDateTime::Last()), "9999-12-31T23:59:59.999");
    EXPECT_EQ(DateTimeToIso(TDateTime::First()), "0001-01-01T00:00:00");
    EXPECT_THROW(DateTimeToIso(TDateTime::Encode(9999, 12, 31).AddDays(1)), EConvertError);
    EXPECT_THROW(DateTimeToIso(TDateTime::First().AddDays(-1)), EConvertError);
    EXPECT_EQ(DateTimeToIso(TDateTime::Encode(9999, 12, 31, 8).EndOfDay()),
              "9999-12-31T23:59:59.999");
}

TEST(Clock, CanBeFixedForTests) {
    TClock::Set(TDateTime::Encode(2026, 3, 15, 14, 30));
    EXPECT_EQ(TClock::Today(), TDateTime::Encode(2026, 3, 15));
    // The fixed time belongs to the whole process; without the reset, later tests would run on
    // that day.
    TClock::Reset();
    EXPECT_GT(TClock::Now().Days(), TDateTime::Encode(2026, 1, 1).Days());
}

TEST(Cents, RoundHalfAwayFromZeroFromTheDigitsTyped) {
    using plat::CentsOf;
    using plat::CentsText;
    // The double for 1.005 lies just below it, and multiplying by 100 gives 100.49999999999999,
    // which would round to 100. Working from the digits gives 101, and a negative amount mirrors
    // it.
    EXPECT_EQ(CentsOf(1.005), 101);
    EXPECT_EQ(CentsOf(-1.005), -101);
    EXPECT_EQ(CentsOf(0.125), 13);
    EXPECT_EQ(CentsOf(2.675), 268);
    EXPECT_EQ(CentsOf(0.004), 0);
    EXPECT_EQ(CentsOf(1234567.891), 123456789);
    EXPECT_EQ(CentsText(123456789), "1.234.567,89");
    EXPECT_EQ(CentsText(1), "0,01");
    EXPECT_EQ(CentsText(-100000), "-1.000,00");
}
