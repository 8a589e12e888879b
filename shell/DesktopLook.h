#pragma once
/// The desktop look the screens are designed for: a font whose metrics match the design's,
/// colours that keep every text readable on its background, and Qt's own texts in Portuguese.

#include <QColor>
#include <QFont>
#include <QPalette>

class QApplication;

namespace shell {

/// The design's font metrics: its average letter is 6 pixels wide (the screens' widths, from
/// column widths to edit sizes, are laid out in multiples of it).
constexpr double kDesignLetterWidth = 6.0;

/// The installed font whose metrics match the design's: the largest pixel size, of the
/// desktop's sans-serif family or its condensed face, whose average letter is no wider than
/// the design's; of equally fitting ones, the taller.
QFont DesignFont();

/// The contrast ratio of two colours, 1 to 21 (relative luminance, as accessibility guidelines
/// define it).
double ContrastRatio(const QColor& a, const QColor& b);
/// The least readable contrast the screens accept between a text and its background.
constexpr double kMinContrast = 4.5;
/// `text` as it is drawn on `background`: unchanged when readable there, otherwise darkened (or,
/// on a dark background, lightened) in its own hue until the contrast is well above
/// kMinContrast (smoothed strokes show lighter than their colour).
QColor Readable(const QColor& text, const QColor& background);

/// `base` with every text colour made readable on the background it is drawn on (the window,
/// the entries, the buttons, the tips, the selection), in the active and inactive looks.
QPalette ReadablePalette(const QPalette& base);

/// Sets the design font and the readable palette for the whole application.
void ApplyDesktopLook(QApplication& app);

/// Makes Qt's own texts (the file dialog, the standard buttons, the edit menus) and its dates
/// Brazilian Portuguese, from the translations Qt installs beside itself. False when they are
/// not installed, and Qt's texts stay English.
bool InstallQtTranslations(QApplication& app);

} // namespace shell
