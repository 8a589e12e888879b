#include "platform/forms/Mask.h"
#include "platform/forms/detail/Utf8.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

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
    EXPECT_FALSE(m.IsComplete(m.Format("1")));
    EXPECT_TRUE(m.IsComplete(m.Format("12")));
    EXPECT_TRUE(m.StoresLiterals());
    EXPECT_FALSE(TEditMask("00;0;_").StoresLiterals());
    EXPECT_TRUE(TEditMask().IsEmpty());
}

} // namespace
