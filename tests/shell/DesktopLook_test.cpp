// The look the shell gives the screens: the design's font metrics and readable colours.

#include "shell/DesktopLook.h"
#include "shell/detail/QtMapping.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace shell::test {
namespace {

using plat::TColor;

// Measures the 52 letters as one string and divides by their count, giving a mean advance in
// fractional pixels. The floating-point metrics matter, because rounding to whole pixels could
// hide a small excess over the limit.
double AverageLetter(const QFont& f) {
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return QFontMetricsF(f).horizontalAdvance(letters) / letters.size();
}

// Brackets the size from both sides: the current font must stay within the design width, and one
// pixel more must exceed it. The families are compared through QFontInfo, which reports the font
// really matched and not the one requested.
TEST(DesktopLook, TheFontInUseHasTheDesignsLetterWidthAtTheLargestSizeThatKeepsIt) {
    const QFont f = QApplication::font();
    EXPECT_EQ(QFontInfo(f).family(), QFontInfo(DesignFont()).family());
    EXPECT_LE(AverageLetter(f), kDesignLetterWidth);
    QFont larger = f;
    // The size is read from QFontInfo because QFont::pixelSize() is -1 for a font that was set in
    // points.
    larger.setPixelSize(QFontInfo(f).pixelSize() + 1);
    EXPECT_GT(AverageLetter(larger), kDesignLetterWidth) << "no larger size would do";
}

TEST(DesktopLook, ContrastIsMeasuredAsTheGuidelinesDefineIt) {
    // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::white, QColor(0x76, 0x76, 0x76)), 4.54, 0.01) << "symmetric";
}

// Every text colour the screens draw, on every background they draw it on.
struct PairCase {
    const char* Name;
    TColor Text, Background;
    // GoogleTest finds this by argument-dependent lookup, so a failure prints the case's name
    // instead of the raw bytes of the struct.
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.Name; }
};

class ReadablePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(ReadablePairs, HaveAContrastOfAtLeastFourAndAHalf) {
    const QPalette& palette = QApplication::palette();
    // Both results are dereferenced unchecked, so a colour added to the table must be one that
    // ToQColor can map.
    const QColor text = *detail::ToQColor(GetParam().Text, palette);
    const QColor background = *detail::ToQColor(GetParam().Background, palette);
    const QColor drawn = Readable(text, background);
    EXPECT_GE(ContrastRatio(drawn, background), kMinContrast)
        << text.name().toStdString() << " on " << background.name().toStdString();
    // Readable has two outcomes: a pair already at the minimum comes back unchanged, any other
    // keeps its hue to within 0.02 of the circle, about 7 degrees.
    if (ContrastRatio(text, background) >= kMinContrast)
        EXPECT_EQ(drawn, text) << "a readable colour is left as it is";
    else
        EXPECT_NEAR(drawn.toHsl().hslHueF(), text.toHsl().hslHueF(), 0.02) << "same hue";
}

// The Name becomes part of the test's name, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    OfTheScreens, ReadablePairs,
    ::testing::Values(PairCase{"WrittenOffRow", TColor::clInactiveCaption, TColor::clInfoBk},
                      PairCase{"ListRow", TColor::clBlack, TColor::clInfoBk},
                      PairCase{"SelectedRow", TColor::clHighlightText, TColor::clHighlight},
                      PairCase{"RequiredEntry", TColor::clWindowText, TColor::clInfoBk},
                      PairCase{"OptionalEntry", TColor::clWindowText, TColor::clWindow},
                      PairCase{"DisplayField", TColor::clWindowText, TColor::clBtnFace},
                      PairCase{"TotallyDepreciated", TColor::clRed, TColor::clBtnFace},
                      PairCase{"TotallyDepreciatedOnWindow", TColor::clRed, TColor::clWindow},
                      PairCase{"PartlyDepreciated", TColor::clBlue, TColor::clBtnFace},
                      PairCase{"Tip", TColor::clInfoText, TColor::clInfoBk},
                      PairCase{"Button", TColor::clBtnText, TColor::clBtnFace}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DesktopLook, ThePalettesOwnPairsAreReadable) {
    const QPalette p = QApplication::palette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::HighlightedText, QPalette::Highlight}};
    // The disabled group is left out: greyed text is not held to the minimum contrast here.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (const auto& [text, background] : pairs)
            EXPECT_GE(ContrastRatio(p.color(g, text), p.color(g, background)), kMinContrast)
                << int(g) << " " << int(text);
}

} // namespace
} // namespace shell::test
