#include "platform/forms/Graphics.h"

namespace plat {

namespace {
// Indexed by TColor; the RGB values are the classic desktop defaults.
constexpr std::uint32_t kColors[] = {
    0x000000, // clNone
    0xFFFFFF, // clDefault
    0xFFFFE1, // clInfoBk
    0x000000, // clInfoText
    0xFFFFFF, // clWindow
    0x000000, // clWindowText
    0xF0F0F0, // clBtnFace
    0x000000, // clBtnText
    0x0078D7, // clHighlight
    0xFFFFFF, // clHighlightText
    0xBFCDDB, // clInactiveCaption
    0x000000, // clInactiveCaptionText
    0x6D6D6D, // clGrayText
    0x000000, // clBlack
    0xFFFFFF, // clWhite
    0x0000FF, // clBlue
    0x000080, // clNavy
    0xFF0000, // clRed
    0x800000, // clMaroon
    0x008000, // clGreen
    0xFFFF00, // clYellow
    0x808080, // clGray
    0xC0C0C0, // clSilver
};
// Catches a colour added to the enum's end or the table alone. It compares only the count, 23 on
// both sides, so the order must be kept in step by hand.
static_assert(sizeof(kColors) / sizeof(kColors[0]) == static_cast<int>(TColor::clSilver) + 1);
} // namespace

std::uint32_t ColorToRgb(TColor c) {
    return kColors[static_cast<int>(c)];
}

} // namespace plat
