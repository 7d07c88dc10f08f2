#pragma once

#include "schematic/graphics.h"

namespace quelmo {

class TCadShape;
class TCadView;

// A straight edge in world coordinates.
struct TEdge {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

// Tests one figure against the edges of a query rectangle, in world coordinates. A cut counts
// only strictly inside the edge; touching an end or running along it is no cut.
class TCrossEval {
public:
    // The screen rectangle (Left < Right, Top < Bottom) converted through the view.
    TCrossEval(const TCadView& view, const TRect& r);
    virtual ~TCrossEval();

    double IX = 0; // the last cut found
    double IY = 0;
    double QX1 = 0; // world x of the rectangle's left edge
    double QY1 = 0; // world y of its top edge
    double QX2 = 0;
    double QY2 = 0;

    virtual bool Cuts(const TEdge& edge) = 0;
};

// A segment (AX, AY)–(BX, BY).
class TLineCrossEval : public TCrossEval {
public:
    using TCrossEval::TCrossEval;
    double AX = 0;
    double AY = 0;
    double BX = 0;
    double BY = 0;
    bool Cuts(const TEdge& edge) override;
};

// An ellipse with centre (CX, CY) and semi-axes RX, RY.
class TEllipseCrossEval : public TCrossEval {
public:
    using TCrossEval::TCrossEval;
    double CX = 0;
    double CY = 0;
    double RX = 0;
    double RY = 0;
    bool Cuts(const TEdge& edge) override;

protected:
    // Whether a cut of the ellipse counts; every cut does for the whole ellipse.
    virtual bool OnFigure(double, double) const { return true; }
};

// The part of the ellipse counter-clockwise from the ray through (SX, SY) to the ray through
// (EX, EY): P counts when P × S < 0 and P × E > 0, all relative to the centre.
class TArcCrossEval : public TEllipseCrossEval {
public:
    using TEllipseCrossEval::TEllipseCrossEval;
    double SX = 0;
    double SY = 0;
    double EX = 0;
    double EY = 0;

protected:
    bool OnFigure(double x, double y) const override;
};

// Whether one of the four edges of the query rectangle cuts the evaluator's figure: top, left,
// right, bottom, in this order.
bool CrossesRectEdges(TCrossEval& eval);
bool SegmentCrossesRect(const TCadView& view, const TRect& r, double ax, double ay, double bx,
                        double by);
// Whether the screen rectangle strictly encloses the shape's bounds.
bool EnclosedBy(const TCadShape& shape, const TRect& r);

} // namespace quelmo
