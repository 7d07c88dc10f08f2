/*
 * Line-based drawing shapes: a straight line, plus an elliptic arc with chord and pie variants
 * that share the arc's box and its two radial points. The arc family differs only in which canvas
 * call DrawFigure makes and in how CrossesRect tests hits. Each test starts with the shared curve
 * test, then adds the chord segment or the two radii, whose ends RayPoints finds. Radial points
 * live in world coordinates beside the box corners, so placing, moving and Assign must keep them
 * in step with X1..Y2.
 */
#include "schematic/line_shapes.h"

#include "core/date_time.h"
#include "schematic/cross_eval.h"

#include <cmath>
#include <numbers>

namespace quelmo {

namespace {

int Round(double v) {
    return int(RoundHalfEven(v));
}

void SetUpArcEval(TArcCrossEval& q, const TCadArc& a) {
    // Centre and radii come from the box corners in world units; the radial points are passed over
    // unchanged, to be turned into rays by the evaluator.
    q.CX = (a.X1 + a.X2) / 2;
    q.CY = (a.Y1 + a.Y2) / 2;
    q.RX = std::abs(a.X1 - a.X2) / 2;
    q.RY = std::abs(a.Y1 - a.Y2) / 2;
    q.SX = a.StartX;
    q.SY = a.StartY;
    q.EX = a.EndX;
    q.EY = a.EndY;
}

bool ArcCrossesRect(const TCadArc& a, const TRect& r) {
    TArcCrossEval q(a.View(), r);
    SetUpArcEval(q, a);
    return CrossesRectEdges(q);
}

} // namespace

// ---- line

TCadLIN::TCadLIN() : TCadLIN("LIN") {}

TCadLIN::TCadLIN(std::string kindCode) : TCadShape(std::move(kindCode), false) {}

std::unique_ptr<TCadShape> TCadLIN::CreateNew() const {
    return std::make_unique<TCadLIN>();
}

bool TCadLIN::CrossesRect(const TRect& r) const {
    return SegmentCrossesRect(View(), r, X1, Y1, X2, Y2);
}

void TCadLIN::DrawBody(const TRect&, TCanvas& canvas) {
    canvas.Line(ToScreen(X1, Y1), ToScreen(X2, Y2));
}

void TCadLIN::DrawHandles(TCanvas& canvas, const TRect&) {
    DrawHandle(canvas, ToScreen(X1, Y1));
    DrawHandle(canvas, ToScreen(X2, Y2));
}

int TCadLIN::HandleAt(TPoint p) const {
    if (HandleHolds(ToScreen(X1, Y1), p))
        return 1;
    if (HandleHolds(ToScreen(X2, Y2), p))
        return 2;
    return -1;
}

void TCadLIN::DrawText(const TRect&, TCanvas& canvas) {
    if (Val.empty())
        return;
    TCanvasStateGuard keep(canvas);
    const TColor color = canvas.Font.Color;
    canvas.Font = Font;
    canvas.Font.Color = color;
    const double len = std::hypot(X2 - X1, Y2 - Y1);
    // For a line shorter than 1e-11 both s and c are 0, so the angle below becomes 90 and the
    // offset vanishes: the text stands at the point, turned vertical.
    const double s = len <= 1e-11 ? 0 : (Y2 - Y1) / len;
    const double c = len <= 1e-11 ? 0 : (X2 - X1) / len;
    // atan of s/c keeps the angle within -90..90 whichever way the line runs, so opposite
    // directions give the same text angle; a vertical line (c 0) gets 90.
    const double angle = c == 0 ? 90 : std::atan(s / c) * 180 / std::numbers::pi;
    // The text stands half a letter height off the line, on its left side.
    const int a = Round(View().Zoom * canvas.TextExtent("A").Height / 2.0);
    // Reversing the line flips the sign of the offset by a·s, a·c. The alignment switches with it,
    // so the text extends away from the line rather than back over it. E.g. a horizontal line run
    // right to left shifts the anchor by +a in y, and Top alignment lets the text extend further
    // that way.
    const TTextAlign align{THorzAlign::Center, X1 >= X2 ? TVertAlign::Top : TVertAlign::Bottom};
    const TPoint at{Round((ScreenX(X1) + ScreenX(X2) - 2 * a * s) / 2),
                    Round((ScreenY(Y1) + ScreenY(Y2) - 2 * a * c) / 2)};
    canvas.TextOut(at, Val, align, Round(angle * 10));
}

// ---- arc

TCadArc::TCadArc() : TCadArc("Arc") {}

TCadArc::TCadArc(std::string kindCode) : TCadLIN(std::move(kindCode)) {}

std::unique_ptr<TCadShape> TCadArc::CreateNew() const {
    return std::make_unique<TCadArc>();
}

void TCadArc::PlaceAt(double x1, double y1) {
    TCadShape::PlaceAt(x1, y1);
    StartX = X2;
    StartY = Y1;
    EndX = X2;
    EndY = Y2;
}

bool TCadArc::CrossesRect(const TRect& r) const {
    return ArcCrossesRect(*this, r);
}

void TCadArc::MoveBy(int dx, int dy) {
    // The old corner is kept so the radial points shift by the box's actual change in world
    // coordinates, whatever TCadShape::MoveBy makes of dx and dy.
    const double x1 = X1, y1 = Y1;
    TCadShape::MoveBy(dx, dy);
    StartX += X1 - x1;
    StartY += Y1 - y1;
    EndX += X1 - x1;
    EndY += Y1 - y1;
}

void TCadArc::DrawBody(const TRect& r, TCanvas& canvas) {
    DrawFigure(canvas, r, ToScreen(StartX, StartY), ToScreen(EndX, EndY));
}

void TCadArc::DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end) {
    canvas.Arc(r, start, end);
}

// Arcs and the kinds derived from them draw no text, replacing the line's text along the figure.
void TCadArc::DrawText(const TRect&, TCanvas&) {}

void TCadArc::Assign(const TCadShape& source) {
    TCadShape::Assign(source);
    // Radial points are copied only from another arc-family shape; from other kinds just the base
    // fields come over and the points stay as they were.
    if (const auto* a = dynamic_cast<const TCadArc*>(&source)) {
        StartX = a->StartX;
        StartY = a->StartY;
        EndX = a->EndX;
        EndY = a->EndY;
    }
}

bool TCadArc::RayPoints(double& sx, double& sy, double& ex, double& ey) const {
    const double cx = (X1 + X2) / 2, cy = (Y1 + Y2) / 2;
    const double rx = std::abs(X1 - X2) / 2, ry = std::abs(Y1 - Y2) / 2;
    // A box that is flat in either direction has no ellipse to project onto.
    if (rx <= 0 || ry <= 0)
        return false;
    const auto onEllipse = [&](double px, double py, double& x, double& y) {
        const double dx = px - cx, dy = py - cy;
        // k is the point's distance scaled by the radii; dividing the offset by k slides the point
        // along its ray onto the ellipse. E.g. centre (0, 0), radii 10 and 5, point (20, 0): k is
        // 2, giving (10, 0).
        const double k = std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
        // A radial point at the centre gives no direction.
        if (k <= 0)
            return false;
        x = cx + dx / k;
        y = cy + dy / k;
        return true;
    };
    return onEllipse(StartX, StartY, sx, sy) && onEllipse(EndX, EndY, ex, ey);
}

// ---- chord

TCadChord::TCadChord() : TCadArc("Cho") {}

std::unique_ptr<TCadShape> TCadChord::CreateNew() const {
    return std::make_unique<TCadChord>();
}

bool TCadChord::CrossesRect(const TRect& r) const {
    if (ArcCrossesRect(*this, r))
        return true;
    double sx, sy, ex, ey;
    // The chord is hit when either its curve or the straight segment between the two ray points
    // crosses r.
    return RayPoints(sx, sy, ex, ey) && SegmentCrossesRect(View(), r, sx, sy, ex, ey);
}

void TCadChord::DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end) {
    canvas.Chord(r, start, end);
}

// ---- pie

TCadPIE::TCadPIE() : TCadArc("PIE") {}

std::unique_ptr<TCadShape> TCadPIE::CreateNew() const {
    return std::make_unique<TCadPIE>();
}

void TCadPIE::PlaceAt(double x1, double y1) {
    TCadShape::PlaceAt(x1, y1);
    StartX = X1;
    StartY = Y1 + 50;
    EndX = X1 + 50;
    EndY = Y2;
}

bool TCadPIE::CrossesRect(const TRect& r) const {
    if (ArcCrossesRect(*this, r))
        return true;
    double sx, sy, ex, ey;
    if (!RayPoints(sx, sy, ex, ey))
        return false;
    const double cx = (X1 + X2) / 2, cy = (Y1 + Y2) / 2;
    // The pie's two straight edges run from the box centre to each ray point.
    return SegmentCrossesRect(View(), r, cx, cy, sx, sy) ||
           SegmentCrossesRect(View(), r, cx, cy, ex, ey);
}

void TCadPIE::DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end) {
    canvas.Pie(r, start, end);
}

} // namespace quelmo
