#pragma once
/// A drawing surface that records what is drawn, so tests read it and the shell replays it.

#include "platform/forms/Graphics.h"

#include <string>
#include <vector>

namespace plat {

/// One recorded drawing operation with the brush and font in force when it was made.
struct TCanvasOp {
    enum class Kind { FillRect, TextOut, TextRect };
    Kind Op = Kind::FillRect;
    TRect Rect;       ///< FillRect and TextRect: the area (TextRect clips to it)
    int X = 0, Y = 0; ///< TextOut and TextRect: where the text starts
    std::string Text;
    TColor BrushColor = clWindow;
    TFont Font;
};

/// Records FillRect, TextOut and TextRect calls. Brush and Font are plain members, set before
/// drawing as owner-draw handlers always do.
class TCanvas {
public:
    struct TBrush {
        TColor Color = clWindow;
    };
    TBrush Brush;
    TFont Font;

    void FillRect(const TRect& r);
    void TextOut(int x, int y, const std::string& text);
    /// Draws text at (x, y) clipped to r.
    void TextRect(const TRect& r, int x, int y, const std::string& text);

    const std::vector<TCanvasOp>& Ops() const { return ops_; }
    /// Operations whose rectangle (FillRect, TextRect) or start point (TextOut) lies in r.
    std::vector<TCanvasOp> OpsIn(const TRect& r) const;
    void Clear() { ops_.clear(); }

private:
    std::vector<TCanvasOp> ops_;
};

} // namespace plat
