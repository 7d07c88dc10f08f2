/*
 * Lines up the selected shapes of a drawing on the first of them, or snaps them to the grid, each
 * axis on its own. The selection is put into list order, and then each shape's box is rewritten in
 * place with its width and height kept.
 */
#include "schematic/shape_alignment.h"

#include "core/date_time.h"
#include "schematic/drawing.h"

#include <algorithm>

namespace quelmo {

namespace {

double OnGrid(double v, double grid) {
    // A grid of zero or less leaves the value as it is; otherwise v becomes grid times the rounded
    // quotient, so 23 on a grid of 10 gives 20.
    return grid > 0 ? grid * double(RoundHalfEven(v / grid)) : v;
}

} // namespace

void AlignSelection(TCadModel& drawing, TAlignY y, TAlignX x, double grid) {
    // Selection() runs from the last shape back; the reference is the first in list order.
    std::vector<TCadShape*> shapes = drawing.Selection();
    std::reverse(shapes.begin(), shapes.end());
    if (shapes.empty())
        return;
    const TCadShape& ref = *shapes.front();
    // None and Grid leave c and b at 0, and the loop never reads them in those cases.
    double c = 0; // target y
    switch (y) {
    case TAlignY::Top:
        c = ref.Y2;
        break;
    case TAlignY::Centre:
        c = ref.Y1 + (ref.Y2 - ref.Y1) / 2;
        break;
    case TAlignY::Bottom:
        c = ref.Y1;
        break;
    default:
        break;
    }
    double b = 0; // target x
    switch (x) {
    case TAlignX::Left:
        b = ref.X1;
        break;
    case TAlignX::Middle:
        b = ref.X1 + (ref.X2 - ref.X1) / 2;
        break;
    case TAlignX::Right:
        b = ref.X2;
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        TCadShape& s = *shapes[i];
        const double w = s.X2 - s.X1;
        const double h = s.Y2 - s.Y1;
        // The reference keeps its place for Top through Right, but Grid snaps it as well.
        const bool reference = i == 0;
        if (y == TAlignY::Grid) {
            s.Y1 = OnGrid(s.Y1, grid);
            s.Y2 = s.Y1 + h;
        } else if (!reference && y != TAlignY::None) {
            if (y == TAlignY::Top) {
                // Top takes the reference's Y2 because y grows upwards: with a reference from 0 to
                // 10 and a shape 4 high, Top gives 6 to 10 and Centre gives 3 to 7.
                s.Y2 = c;
                s.Y1 = c - h;
            } else if (y == TAlignY::Centre) {
                s.Y1 = c - h / 2;
                s.Y2 = s.Y1 + h;
            } else {
                s.Y1 = c;
                s.Y2 = s.Y1 + h;
            }
        }
        if (x == TAlignX::Grid) {
            s.X1 = OnGrid(s.X1, grid);
            s.X2 = s.X1 + w;
        } else if (!reference && x != TAlignX::None) {
            if (x == TAlignX::Left) {
                s.X1 = b;
                s.X2 = s.X1 + w;
            } else if (x == TAlignX::Middle) {
                s.X1 = b - w / 2;
                s.X2 = s.X1 + w;
            } else {
                s.X2 = b;
                s.X1 = b - w;
            }
        }
    }
}

} // namespace quelmo
