/*
 * Finds whether a figure crosses a screen rectangle by testing it against each of the rectangle's
 * four edges in world coordinates. TCrossEval converts the rectangle once, in its constructor.
 * Each subclass holds its figure in its own fields and answers Cuts for one edge, storing the
 * crossing point in IX, IY. CrossesRectEdges tries the edges in turn and stops at the first cut,
 * so IX, IY then hold that cut. EnclosedBy handles the other case, a shape lying wholly inside the
 * rectangle.
 */
#include "schematic/cross_eval.h"

#include "schematic/shape.h"
#include "schematic/view.h"

#include <cmath>

namespace quelmo {

namespace {

// Works for either order of the ends; when a equals b nothing lies strictly between, so a
// zero-length edge never counts.
bool StrictlyBetween(double v, double a, double b) {
    return a < b ? a < v && v < b : b < v && v < a;
}

// Whether the point, known to lie on the edge's line, lies strictly inside the edge: by y for
// a vertical edge, by x otherwise.
bool InsideEdge(const TEdge& e, double x, double y) {
    return e.X1 == e.X2 ? StrictlyBetween(y, e.Y1, e.Y2) : StrictlyBetween(x, e.X1, e.X2);
}

} // namespace

TCrossEval::TCrossEval(const TCadView& view, const TRect& r)
    : QX1(view.ToWorldX(r.Left)), QY1(view.ToWorldY(r.Top)), QX2(view.ToWorldX(r.Right)),
      QY2(view.ToWorldY(r.Bottom)) {}

TCrossEval::~TCrossEval() = default;

bool TLineCrossEval::Cuts(const TEdge& e) {
    const TEdge s{AX, AY, BX, BY};
    const bool edgeVertical = e.X1 == e.X2;
    const bool segmentVertical = s.X1 == s.X2;
    // Two vertical lines are parallel or the same line, so neither case gives a single crossing
    // point.
    if (edgeVertical && segmentVertical)
        return false;
    // A vertical partner fixes x exactly, so an axis-parallel corner never depends on rounding.
    double x, y;
    if (edgeVertical) {
        x = e.X1;
        y = s.Y1 + (s.Y2 - s.Y1) * (x - s.X1) / (s.X2 - s.X1);
    } else if (segmentVertical) {
        x = s.X1;
        y = e.Y1 + (e.Y2 - e.Y1) * (x - e.X1) / (e.X2 - e.X1);
    } else {
        const double me = (e.Y2 - e.Y1) / (e.X2 - e.X1);
        const double ms = (s.Y2 - s.Y1) / (s.X2 - s.X1);
        // Equal slopes mean parallel or overlapping lines, which never count as a cut.
        if (me == ms)
            return false;
        // Solves e.Y1 + me(x − e.X1) = s.Y1 + ms(x − s.X1) for x; with a horizontal edge me is 0,
        // so y equals the edge's Y1 exactly.
        x = (s.Y1 - e.Y1 + me * e.X1 - ms * s.X1) / (me - ms);
        y = e.Y1 + me * (x - e.X1);
    }
    // Example: edge (0,0)–(10,0) and segment (5,−5)–(5,5) give x = 5, y = 0, which lies strictly
    // inside both, so the cut is (5, 0).
    if (!InsideEdge(e, x, y) || !InsideEdge(s, x, y))
        return false;
    IX = x;
    IY = y;
    return true;
}

bool TEllipseCrossEval::Cuts(const TEdge& e) {
    // A zero semi-axis, or semi-axes of opposite sign, leaves no ellipse to cut.
    if (RX * RY <= 0)
        return false;
    if (e.X1 == e.X2) {
        const double x = e.X1;
        const double radicand = 1 - (x - CX) * (x - CX) / (RX * RX);
        // Zero means the line only touches the ellipse and negative means it misses; neither is a
        // cut.
        if (radicand <= 0)
            return false;
        // The upper point is tried first; the first point inside the edge that OnFigure accepts
        // becomes the cut.
        for (const double sign : {1.0, -1.0}) {
            const double y = CY + sign * RY * std::sqrt(radicand);
            if (StrictlyBetween(y, e.Y1, e.Y2) && OnFigure(x, y)) {
                IX = x;
                IY = y;
                return true;
            }
        }
        return false;
    }
    // y - CY = m x + k on the edge's line; a x² + b x + c = 0 on the ellipse.
    const double m = (e.Y2 - e.Y1) / (e.X2 - e.X1);
    const double k = e.Y1 - m * e.X1 - CY;
    const double a = 1 / (RX * RX) + m * m / (RY * RY);
    const double b = -2 * CX / (RX * RX) + 2 * m * k / (RY * RY);
    const double c = CX * CX / (RX * RX) + k * k / (RY * RY) - 1;
    const double disc = b * b - 4 * a * c;
    // A zero discriminant is a tangent and is not a cut. Example: a unit circle at the origin and
    // edge y = 0 from x = −2 to 2 give m = 0, k = 0, a = 1, b = 0, c = −1, disc = 4, so the first
    // root x = 1 yields the cut (1, 0).
    if (disc <= 0)
        return false;
    for (const double sign : {1.0, -1.0}) {
        const double x = (-b + sign * std::sqrt(disc)) / (2 * a);
        // For a horizontal edge, y is taken from the edge itself rather than recomputed.
        const double y = m == 0 ? e.Y1 : CY + m * x + k;
        if (StrictlyBetween(x, e.X1, e.X2) && OnFigure(x, y)) {
            IX = x;
            IY = y;
            return true;
        }
    }
    return false;
}

bool TArcCrossEval::OnFigure(double x, double y) const {
    const double px = x - CX, py = y - CY;
    const double sx = SX - CX, sy = SY - CY;
    const double ex = EX - CX, ey = EY - CY;
    return px * sy - py * sx < 0 && px * ey - py * ex > 0;
}

bool CrossesRectEdges(TCrossEval& q) {
    // The || stops at the first edge that cuts, so later edges are not evaluated and IX, IY keep
    // that first cut.
    return q.Cuts({q.QX1, q.QY1, q.QX2, q.QY1}) || q.Cuts({q.QX1, q.QY1, q.QX1, q.QY2}) ||
           q.Cuts({q.QX2, q.QY1, q.QX2, q.QY2}) || q.Cuts({q.QX1, q.QY2, q.QX2, q.QY2});
}

bool SegmentCrossesRect(const TCadView& view, const TRect& r, double ax, double ay, double bx,
                        double by) {
    TLineCrossEval q(view, r);
    q.AX = ax;
    q.AY = ay;
    q.BX = bx;
    q.BY = by;
    return CrossesRectEdges(q);
}

bool EnclosedBy(const TCadShape& shape, const TRect& r) {
    const TWorldBounds b = shape.GetBounds();
    const TCadView& v = shape.View();
    // Screen Top maps to the larger world y here, so the top must lie above MaxY and the bottom
    // below MinY; touching any side is not enclosure.
    return v.ToWorldX(r.Left) < b.MinX && v.ToWorldX(r.Right) > b.MaxX &&
           v.ToWorldY(r.Top) > b.MaxY && v.ToWorldY(r.Bottom) < b.MinY;
}

} // namespace quelmo
