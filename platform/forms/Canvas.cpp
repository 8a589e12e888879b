/*
 * Appends each drawing call to a list in drawing order, with copies of the current brush colour
 * and font, so later changes to either leave recorded operations alone.
 */
#include "platform/forms/Canvas.h"

namespace plat {

void TCanvas::FillRect(const TRect& r) {
    ops_.push_back({TCanvasOp::Kind::FillRect, r, 0, 0, {}, Brush.Color, Font});
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    ops_.push_back({TCanvasOp::Kind::TextOut, {}, x, y, text, Brush.Color, Font});
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    ops_.push_back({TCanvasOp::Kind::TextRect, r, x, y, text, Brush.Color, Font});
}

std::vector<TCanvasOp> TCanvas::OpsIn(const TRect& r) const {
    std::vector<TCanvasOp> out;
    for (const auto& op : ops_) {
        // A text's start point must fall before the right and bottom edges, while a rectangle may
        // touch them: with Right 10, X 10 is out but Rect.Right 10 is in.
        bool inside = op.Op == TCanvasOp::Kind::TextOut
                          ? op.X >= r.Left && op.X < r.Right && op.Y >= r.Top && op.Y < r.Bottom
                          : op.Rect.Left >= r.Left && op.Rect.Top >= r.Top &&
                                op.Rect.Right <= r.Right && op.Rect.Bottom <= r.Bottom;
        if (inside)
            out.push_back(op);
    }
    return out;
}

} // namespace plat
