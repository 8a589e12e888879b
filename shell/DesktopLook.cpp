/*
 * Fits the application's font, colours and Qt texts to the screens' design. Font choice measures
 * candidate fonts against the design's letter width; colour choice rests on luminance, from which
 * contrast is computed and then used to adjust palette colours pair by pair. Font and palette work
 * needs a running QApplication, since both start from the desktop's own settings.
 */
#include "shell/DesktopLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cmath>

namespace shell {

namespace {

// Undoes the sRGB curve per channel before weighting, giving 0 for black and 1 for white. The
// toRgb call lets HSL colours be measured too.
double Luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

double AverageLetterWidth(const QFont& f) {
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return QFontMetricsF(f).horizontalAdvance(letters) / letters.size();
}

} // namespace

// Widths grow with pixel size, so the first size that is too wide ends a family's search. The
// strict height comparison keeps the earlier family on a tie, and the desktop font is returned if
// even 8 pixels is too wide.
QFont DesignFont() {
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families{QFontInfo(desktop).family()};
    const QString condensed = families.front() + QStringLiteral(" Condensed");
    if (QFontDatabase::families().contains(condensed))
        families << condensed;
    QFont best = desktop;
    double bestHeight = 0;
    for (const QString& family : families)
        for (int px = 8; px <= 16; ++px) {
            QFont f(family);
            f.setPixelSize(px);
            if (AverageLetterWidth(f) > kDesignLetterWidth)
                break;
            const double height = QFontMetricsF(f).height();
            if (height > bestHeight) {
                best = f;
                bestHeight = height;
            }
        }
    return best;
}

// The order of the colours doesn't matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& text, const QColor& background) {
    if (ContrastRatio(text, background) >= kMinContrast)
        return text;
    // A colour made readable aims above the minimum: the smoothed strokes of small text show
    // lighter than their colour.
    constexpr double kAim = kMinContrast * 1.25;
    // Near 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 against 1.05 / 0.23 =
    // 4.57. Either side of it, the chosen direction can therefore still reach kMinContrast.
    const bool darken = Luminance(background) > 0.18;
    QColor c = text.toHsl();
    // A grey has no hue; Qt reports -1, which fromHslF accepts.
    const double hue = c.hslHueF(), saturation = c.hslSaturationF();
    // Lightness moves towards black (or white) until the text stands out; the hue stays, so a
    // red warning still reads red.
    for (double l = c.lightnessF(); l >= 0.0 && l <= 1.0; l += darken ? -0.02 : 0.02) {
        c = QColor::fromHslF(hue, saturation, l);
        if (ContrastRatio(c, background) >= kAim)
            return c.toRgb();
    }
    // Reached when no step meets kAim, as on mid-tone backgrounds where even pure black or white
    // stays below 5.625.
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QPalette ReadablePalette(const QPalette& base) {
    QPalette p = base;
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::PlaceholderText, QPalette::Base},
    };
    // The disabled group keeps its base colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const auto& [text, background] : pairs) {
            if (text == QPalette::HighlightedText) {
                // The selection's text is white or black by design: the selection's colour
                // moves away from it instead.
                const QColor selected = p.color(group, text);
                // The arguments are swapped on purpose: with white selected text, the highlight is
                // darkened.
                p.setColor(group, background, Readable(p.color(group, background), selected));
                continue;
            }
            p.setColor(group, text, Readable(p.color(group, text), p.color(group, background)));
        }
    return p;
}

void ApplyDesktopLook(QApplication& app) {
    app.setFont(DesignFont());
    app.setPalette(ReadablePalette(app.palette()));
}

bool InstallQtTranslations(QApplication& app) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // Dates and numbers of Qt's own widgets (the file dialog's "Modificado em") too.
    QLocale::setDefault(brazil);
    // installTranslator takes no ownership, so the application as parent keeps the translator
    // alive.
    auto* qtbase = new QTranslator(&app);
    if (!qtbase->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtbase;
        return false;
    }
    return QApplication::installTranslator(qtbase);
}

} // namespace shell
