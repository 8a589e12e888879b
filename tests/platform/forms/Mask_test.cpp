/*
 * Checks how an edit mask shapes text in both directions. Format turns plain input into edit text
 * of the mask's length, TypeChar and Erase change that text in place together with a caret, and
 * TextOf reads back the value to store. Fixed examples pin down the rules, and a repeatable random
 * run then checks that odd masks keep length and caret within bounds.
 */
#include "platform/forms/Mask.h"
#include "platform/forms/detail/Utf8.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// One example: input goes through Format to give editText, and that result goes through TextOf to
// give text.
struct MaskCase {
    const char* mask;
    const char* input;
    const char* editText;
    const char* text;
};

class MaskFormat : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskFormat, LaysTheTextIntoTheMaskAndReadsItBack) {
    const MaskCase& c = GetParam();
    TEditMask m(c.mask);
    std::u32string edit = m.Format(c.input);
    EXPECT_EQ(detail::ToU8(edit), c.editText);
    EXPECT_EQ(m.TextOf(edit), c.text);
}

// The second mask field decides whether literals are stored: with 0, "123.456" reads back as
// "123456". The third is the blank shown for unfilled positions, which reads back as a space, so
// "12/05/____" gives "12/05/    ", while a wholly blank edit gives an empty text. Characters that
// do not fit are skipped: "1ab" in LL-00 drops the 1.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskFormat,
    ::testing::Values(MaskCase{"!99/99/0000;1;_", "12/05/2004", "12/05/2004", "12/05/2004"},
                      MaskCase{"!99/99/0000;1;_", "12052004", "12/05/2004", "12/05/2004"},
                      MaskCase{"!99/99/0000;1;_", "", "__/__/____", ""},
                      MaskCase{"!99/99/0000;1;_", "1205", "12/05/____", "12/05/    "},
                      MaskCase{"000.000;0;_", "123456", "123.456", "123456"},
                      MaskCase{"000.000;0;_", "12", "12_.___", "12    "},
                      MaskCase{"LL-00;1;*", "ab12", "ab-12", "ab-12"},
                      MaskCase{"LL-00;1;*", "1ab", "ab-**", "ab-  "},
                      MaskCase{"\\A99;1;_", "A12", "A12", "A12"},
                      MaskCase{"!999;1; ", " 12", " 12", "12"}, MaskCase{"cc", "çã", "çã", "çã"}));

TEST(Mask, TypingJumpsLiteralsAndRefusesWhatDoesNotFit) {
    TEditMask m("!99/99/0000;1;_");
    std::u32string t = m.BlankText();
    int caret = 0;
    // The x is refused and the slash fills no position, so 1, 2 and 0 land at indexes 0, 1 and 3
    // and the caret ends at 4.
    for (char32_t ch : std::u32string(U"1x2/0"))
        m.TypeChar(t, caret, ch);
    EXPECT_EQ(detail::ToU8(t), "12/0_/____");
    EXPECT_EQ(caret, 4);
    EXPECT_TRUE(m.Erase(t, caret, true));
    EXPECT_EQ(detail::ToU8(t), "12/__/____");
    EXPECT_TRUE(m.Erase(t, caret, true)); // backspace steps over the literal
    EXPECT_EQ(detail::ToU8(t), "1_/__/____");
}

TEST(Mask, RequiredPositionsDecideCompleteness) {
    TEditMask m("00-99;1;_");
    // The second 0 position is still blank here; with "12" both are filled, and the blank 9
    // positions do not count against completeness.
    EXPECT_FALSE(m.IsComplete(m.Format("1")));
    EXPECT_TRUE(m.IsComplete(m.Format("12")));
    EXPECT_TRUE(m.StoresLiterals());
    EXPECT_FALSE(TEditMask("00;0;_").StoresLiterals());
    EXPECT_TRUE(TEditMask().IsEmpty());
}

} // namespace

namespace {

// Masks come from form descriptions and from the shell's login pictures: odd ones must not
// break the edit, and what an edit stores must read back into the same edit text.
TEST(Mask, OddMasksAndRandomTextsKeepTheEditTextInShape) {
    const char* masks[] = {"",
                           ";",
                           ";;",
                           "\\",
                           "!",
                           "0;",
                           "00;0",
                           "99;1;",
                           "\\\\0",
                           "!;0;*",
                           "9.9.99.999;0;_",
                           "!99/99/0000;1;_",
                           "LLL-AAA;0; ",
                           "cC#;1;_"};
    const std::u32string pool = U"0123456789aZç/.-_ ;\\!";
    // A fixed seed with wrapping unsigned arithmetic gives the same texts on each run, so a
    // failure can be repeated.
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (const char* mask : masks) {
        TEditMask m(mask);
        for (int round = 0; round < 200; ++round) {
            std::u32string in;
            for (unsigned n = next() % 14; n > 0; --n)
                in.push_back(pool[next() % pool.size()]);
            std::u32string edit = m.Format(detail::ToU8(in));
            // An empty mask still has Format run on it, but it sets no length to check.
            if (m.IsEmpty())
                continue;
            ASSERT_EQ(static_cast<int>(edit.size()), m.Length()) << mask;
            // Typing and erasing at any caret stays inside the edit text.
            int caret = static_cast<int>(next() % (edit.size() + 1));
            m.TypeChar(edit, caret, pool[next() % pool.size()]);
            m.Erase(edit, caret, next() % 2 == 0);
            ASSERT_EQ(static_cast<int>(edit.size()), m.Length()) << mask;
            ASSERT_GE(caret, 0);
            ASSERT_LE(caret, m.Length());
            // The round trip needs stored literals and a blank that differs from a typed space.
            // Equal UTF-8 sizes show that no position was trimmed; " 12" stored as "12", for
            // example, could not be put back in place.
            if (m.StoresLiterals() && m.BlankChar() != U' ') {
                std::string stored = m.TextOf(edit);
                if (!stored.empty() && stored.size() == detail::ToU8(edit).size()) {
                    EXPECT_EQ(m.Format(stored), edit) << mask << " " << stored;
                }
            }
        }
    }
}

} // namespace
