/*
 * Answers a colour's name and RGB value from one constant table that is read by the enum's numeric
 * value.
 */
#include "platform/forms/Graphics.h"

namespace plat {

namespace {
struct ColorInfo {
    const char* name;
    std::uint32_t rgb;
};
// Indexed by TColor; the RGB values are the classic desktop defaults.
constexpr ColorInfo kColors[] = {
    {"clNone", 0x000000},
    {"clDefault", 0xFFFFFF},
    {"clInfoBk", 0xFFFFE1},
    {"clInfoText", 0x000000},
    {"clWindow", 0xFFFFFF},
    {"clWindowText", 0x000000},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnText", 0x000000},
    {"clHighlight", 0x0078D7},
    {"clHighlightText", 0xFFFFFF},
    {"clInactiveCaption", 0xBFCDDB},
    {"clInactiveCaptionText", 0x000000},
    {"clGrayText", 0x6D6D6D},
    {"clBlack", 0x000000},
    {"clWhite", 0xFFFFFF},
    {"clBlue", 0x0000FF},
    {"clNavy", 0x000080},
    {"clRed", 0xFF0000},
    {"clMaroon", 0x800000},
    {"clGreen", 0x008000},
    {"clYellow", 0xFFFF00},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
};
// Catches a colour added to the enum's end or the table alone. It compares only the count, 23 on
// both sides, so the order must be kept in step by hand.
static_assert(sizeof(kColors) / sizeof(kColors[0]) == static_cast<int>(TColor::clSilver) + 1);
} // namespace

// The index is not checked: c must be one of the declared enumerators.
const char* ColorName(TColor c) {
    return kColors[static_cast<int>(c)].name;
}
std::uint32_t ColorToRgb(TColor c) {
    return kColors[static_cast<int>(c)].rgb;
}

} // namespace plat
