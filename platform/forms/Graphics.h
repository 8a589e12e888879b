#pragma once
/// Value types shared by every control: colours, fonts, rectangles, alignment and cursors.

#include <cstdint>
#include <string>

namespace plat {

/// The colours the screens use. System colours stay symbolic so the shell can map them to the
/// desktop's palette; screens compare them (a button-face edit is display-only).
enum class TColor {
    clNone,
    clDefault,
    // system colours
    clInfoBk,
    clInfoText,
    clWindow,
    clWindowText,
    clBtnFace,
    clBtnText,
    clHighlight,
    clHighlightText,
    clInactiveCaption,
    clInactiveCaptionText,
    clGrayText,
    // plain colours
    clBlack,
    clWhite,
    clBlue,
    clNavy,
    clRed,
    clMaroon,
    clGreen,
    clYellow,
    clGray,
    clSilver,
};
using enum TColor;

/// A typical 0xRRGGBB for the colour, for a shell without its own palette.
std::uint32_t ColorToRgb(TColor c);

/// Font of a control or a canvas: the screens only set bold and the colour.
struct TFont {
    /// Bold text, and the text colour.
    bool Bold = false;
    TColor Color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

/// A rectangle in pixels; Right and Bottom are exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

/// Position and size of a control within its parent.
struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

/// How a control docks in its parent.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

/// Horizontal alignment of a text (grid titles, labels).
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

/// Screen cursors.
enum class TCursor { crDefault, crHourGlass, crSQLWait, crArrow };
using enum TCursor;

} // namespace plat
