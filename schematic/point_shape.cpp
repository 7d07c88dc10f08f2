/*
 * Draws a point symbol chosen by Val with a 1-pixel line: a plus, a cross, both for "*", or a
 * circle for "o". In hit tests the point must lie inside the query rectangle, and every link
 * attaches at the box centre.
 */
#include "schematic/point_shape.h"

#include "schematic/cross_eval.h"

namespace quelmo {

TCadDOT::TCadDOT() : TCadShape("DOT", false) {
    Pen.Color = clGray;
    Val = "+";
}

std::unique_ptr<TCadShape> TCadDOT::CreateNew() const {
    return std::make_unique<TCadDOT>();
}

bool TCadDOT::CrossesRect(const TRect& r) const {
    return EnclosedBy(*this, r);
}

// The pen width is forced to 1 and restored at the end; a Val other than the four draws no figure.
void TCadDOT::DrawBody(const TRect& r, TCanvas& canvas) {
    const int width = canvas.Pen.Width;
    canvas.Pen.Width = 1;
    const TPoint c = Centre();
    const bool plus = Val == "+" || Val == "*";
    const bool cross = Val == "x" || Val == "*";
    if (plus) {
        canvas.Line({r.Left, c.Y}, {r.Right, c.Y});
        canvas.Line({c.X, r.Top}, {c.X, r.Bottom});
    }
    if (cross) {
        canvas.Line({r.Left, r.Top}, {r.Right, r.Bottom});
        canvas.Line({r.Left, r.Bottom}, {r.Right, r.Top});
    }
    if (Val == "o")
        canvas.Ellipse(r);
    canvas.Pen.Width = width;
}

} // namespace quelmo
