/*
 * Polylines and polygons keep their own vertex list in world units and leave the base box
 * coordinates aside, so bounds, hit tests, moving, drawing and handles all run over Points.
 * TCadPOG changes only the kind code, the default brush and Closed. Closed makes the closing edge
 * count in hit tests and draws a filled polygon instead of a polyline.
 */
#include "schematic/poly_shapes.h"

#include "schematic/cross_eval.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

TCadPOL::TCadPOL() : TCadPOL("POL") {}

TCadPOL::TCadPOL(std::string kindCode) : TCadShape(std::move(kindCode), false) {}

std::unique_ptr<TCadShape> TCadPOL::CreateNew() const {
    return std::make_unique<TCadPOL>();
}

TWorldBounds TCadPOL::GetBounds() const {
    TWorldBounds b;
    for (const TPolyPoint& p : Points)
        b.Include(p.X, p.Y);
    return b;
}

bool TCadPOL::CrossesRect(const TRect& r) const {
    // Fewer than two vertices form no segment and never hit; a closed figure also tests the edge
    // from the last vertex back to the first.
    if (Points.size() < 2)
        return false;
    const TCadView& v = View();
    for (std::size_t i = 1; i < Points.size(); ++i)
        if (SegmentCrossesRect(v, r, Points[i - 1].X, Points[i - 1].Y, Points[i].X, Points[i].Y))
            return true;
    return Closed() && SegmentCrossesRect(v, r, Points.front().X, Points.front().Y, Points.back().X,
                                          Points.back().Y);
}

bool TCadPOL::OverlapsRect(const TRect& r) const {
    if (Points.empty())
        return false;
    const TWorldBounds b = GetBounds();
    // The Y test pairs MinY with r.Top and MaxY with r.Bottom, which fits a screen Y that grows as
    // world Y falls. Strict comparisons make mere touching miss.
    return ScreenX(b.MinX) < r.Right && r.Left < ScreenX(b.MaxX) && r.Top < ScreenY(b.MinY) &&
           ScreenY(b.MaxY) < r.Bottom;
}

void TCadPOL::MoveBy(int dx, int dy) {
    for (TPolyPoint& p : Points) {
        // Each vertex moves through screen coordinates, so the shift is in whole pixels at the
        // current zoom.
        p.X = WorldX(ScreenX(p.X) + dx);
        p.Y = WorldY(ScreenY(p.Y) + dy);
    }
}

void TCadPOL::Draw(TCanvas& canvas) {
    std::vector<TPoint> screen;
    screen.reserve(Points.size());
    for (const TPolyPoint& p : Points)
        screen.push_back(ToScreen(p.X, p.Y));
    // A single vertex draws no figure but still gets its label and, when selected, its handle.
    if (screen.size() >= 2) {
        if (Closed())
            canvas.Polygon(screen);
        else
            canvas.Polyline(screen);
    }
    if (!Points.empty())
        DrawLabel(ScreenRect(), canvas);
    if (Selected)
        for (const TPoint& p : screen)
            DrawHandle(canvas, p);
}

int TCadPOL::HandleAt(TPoint p) const {
    for (std::size_t i = 0; i < Points.size(); ++i)
        if (HandleHolds(ToScreen(Points[i].X, Points[i].Y), p))
            return int(i);
    return -1;
}

std::size_t TCadPOL::InsertVertex(TPolyPoint p) {
    constexpr double kReach = 6;
    // Only consecutive pairs from first to last are tried, and the first pair in reach wins.
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        const TPolyPoint& a = Points[i];
        const TPolyPoint& b = Points[i + 1];
        if (p.Y < std::min(a.Y, b.Y) || p.Y > std::max(a.Y, b.Y))
            continue;
        double off = 0;
        if (a.X == b.X) {
            off = p.X - a.X;
        } else {
            if (p.X < std::min(a.X, b.X) || p.X > std::max(a.X, b.X))
                continue;
            // Vertical offset of the point from the segment's line: for a segment from (0,0) to
            // (10,10) and p at (4,6), the line is at 4, so off is 2, which is within reach.
            off = (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y) / (b.X - a.X);
        }
        if (std::abs(off) < kReach) {
            Points.insert(Points.begin() + std::ptrdiff_t(i + 1), p);
            return i + 1;
        }
    }
    Points.push_back(p);
    return Points.size() - 1;
}

void TCadPOL::Assign(const TCadShape& source) {
    TCadShape::Assign(source);
    // Vertices are copied only from another polyline; the base Assign handles box, style and
    // links.
    if (const auto* s = dynamic_cast<const TCadPOL*>(&source))
        Points = s->Points;
}

TCadPOG::TCadPOG() : TCadPOL("POG") {
    // Polygons start with a solid silver fill, where polylines keep the clear brush of the base
    // shape.
    Brush = {clSilver, TBrushStyle::Solid};
}

std::unique_ptr<TCadShape> TCadPOG::CreateNew() const {
    return std::make_unique<TCadPOG>();
}

} // namespace quelmo
