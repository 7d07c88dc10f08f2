/*
 * Lays out and draws a dimension annotation in screen pixels. Layout turns the two world points,
 * the kind, the zoomed offset and a text width into lines, filled arrowheads and a text anchor
 * with its alignment and rotation. Draw measures the shown text, keeps its width in world units in
 * TextExtent, then draws that layout. GetBounds and CrossesRect cannot measure text, so they
 * rebuild the same layout from the stored TextExtent at the current zoom. A leading sign on the
 * text chooses one of three text placements.
 */
#include "schematic/dimension_shape.h"

#include "core/date_time.h"
#include "core/number_format.h"
#include "schematic/cross_eval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quelmo {

namespace {

// Every pixel coordinate goes through this one rounding, so the layouts built by Draw and by
// GetBounds agree.
int Round(double v) {
    return int(RoundHalfEven(v));
}

TPoint At(double x, double y) {
    return {Round(x), Round(y)};
}

// An arrowhead 8 pixels long and 4 wide whose tip points along (ux, uy).
std::array<TPoint, 3> Arrowhead(double tx, double ty, double ux, double uy) {
    // (nx, ny) is u turned a quarter turn; the base lies 8 pixels back from the tip and 2 pixels
    // to each side of the axis.
    const double nx = -uy, ny = ux;
    return {At(tx, ty), At(tx - 8 * ux + 2 * nx, ty - 8 * uy + 2 * ny),
            At(tx - 8 * ux - 2 * nx, ty - 8 * uy - 2 * ny)};
}

// Corners of a text's cell of w × h placed at the reference point and turned about it.
std::array<TPoint, 4> TextCorners(TPoint at, TTextAlign align, int escapement, int w, int h) {
    const double x0 = align.Horizontal == THorzAlign::Left     ? 0
                      : align.Horizontal == THorzAlign::Center ? -w / 2.0
                                                               : -w;
    const double y0 = align.Vertical == TVertAlign::Top ? 0 : -h;
    // Escapement is in tenths of a degree, so 900 is 90°.
    const double a = escapement / 10.0 * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    std::array<TPoint, 4> corners;
    const double xs[] = {x0, x0 + w, x0 + w, x0};
    const double ys[] = {y0, y0, y0 + h, y0 + h};
    for (int i = 0; i < 4; ++i)
        corners[std::size_t(i)] = At(at.X + xs[i] * c + ys[i] * s, at.Y - xs[i] * s + ys[i] * c);
    return corners;
}

} // namespace

TCadDim::TCadDim() : TCadShape("Dim", false) {}

std::unique_ptr<TCadShape> TCadDim::CreateNew() const {
    return std::make_unique<TCadDim>();
}

double TCadDim::MeasuredValue() const {
    switch (DimKind) {
    case 'h':
        // Example: points (0,0) and (3,4) measure 3 for 'h', 4 for 'v' and 5 for any other kind,
        // including 'r'.
        return std::abs(X2 - X1);
    case 'v':
        return std::abs(Y2 - Y1);
    default:
        return std::hypot(X2 - X1, Y2 - Y1);
    }
}

namespace {
std::string RawDimText(const TCadDim& d) {
    // A non-empty Val always replaces the measured value.
    return d.Val.empty() ? FormatPrintf(d.DimFormat, d.MeasuredValue()) : d.Val;
}
} // namespace

char TCadDim::Placement() const {
    const std::string raw = RawDimText(*this);
    // Example: "+12.5" gives '+', "12.5" gives 0, and an empty text has no sign.
    return !raw.empty() && (raw.front() == '-' || raw.front() == '+') ? raw.front() : 0;
}

std::string TCadDim::ShownText() const {
    const std::string raw = RawDimText(*this);
    return Placement() ? raw.substr(1) : raw;
}

TCadDim::Geometry TCadDim::Layout(int tw) const {
    Geometry g;
    // DimOffset is in world units; the zoom turns it into the pixel distance between the points
    // and the dimension line.
    const int o = Round(View().Zoom * DimOffset);
    const TPoint p1 = ToScreen(X1, Y1);
    const TPoint p2 = ToScreen(X2, Y2);

    if (DimKind == 'r') {
        const int dir = p2.X >= p1.X ? 1 : -1;
        g.Lines.push_back({p1, p2});
        // The leader runs o pixels further horizontally: to the right when p2 is at or right of
        // p1, else to the left. The text is aligned to grow away from the leader.
        g.Lines.push_back({p2, TPoint{p2.X + dir * o, p2.Y}});
        const double len = std::hypot(double(p1.X - p2.X), double(p1.Y - p2.Y));
        // When p1 and p2 fall on the same pixel there is no direction, so no arrowhead is drawn.
        if (len > 0)
            g.Arrows.push_back(Arrowhead(p1.X, p1.Y, (p1.X - p2.X) / len, (p1.Y - p2.Y) / len));
        g.TextAt = {p2.X + dir * 2, p2.Y - 1};
        g.Align = {dir > 0 ? THorzAlign::Left : THorzAlign::Right, TVertAlign::Bottom};
        return g;
    }

    // The dimension line from a to b along the unit vector u, and where its text stands.
    double ax, ay, bx, by, ux, uy, textDx = 0, textDy = 0;
    if (DimKind == 'h') {
        // Both ends use p1's y plus the offset, so the line stays horizontal even when the points
        // differ in y; the extension lines run 2 pixels past it.
        const int yl = p1.Y + o;
        ax = p1.X, ay = yl, bx = p2.X, by = yl;
        ux = p2.X >= p1.X ? 1 : -1, uy = 0;
        g.Lines.push_back({p1, TPoint{p1.X, yl + 2}});
        g.Lines.push_back({p2, TPoint{p2.X, yl + 2}});
        g.Align = {THorzAlign::Center, TVertAlign::Top};
        textDy = 1;
    } else if (DimKind == 'v') {
        const int xl = p1.X + o;
        ax = xl, ay = p1.Y, bx = xl, by = p2.Y;
        ux = 0, uy = p2.Y >= p1.Y ? 1 : -1;
        g.Lines.push_back({p1, TPoint{xl + 2, p1.Y}});
        g.Lines.push_back({p2, TPoint{xl + 2, p2.Y}});
        g.Align = {THorzAlign::Center, TVertAlign::Top};
        // The text is turned a quarter turn and shifted 1 pixel across from the line.
        g.Escapement = 900;
        textDx = 1;
    } else {
        const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
        const double len = std::hypot(dx, dy);
        ux = len > 0 ? dx / len : 1;
        uy = len > 0 ? dy / len : 0;
        // Offset to the right of the measured direction, so the text stands outside.
        const double nx = -uy, ny = ux;
        ax = p1.X + nx * o, ay = p1.Y + ny * o, bx = p2.X + nx * o, by = p2.Y + ny * o;
        g.Lines.push_back({p1, At(p1.X + nx * (o + 2), p1.Y + ny * (o + 2))});
        g.Lines.push_back({p2, At(p2.X + nx * (o + 2), p2.Y + ny * (o + 2))});
        const double wlen = std::hypot(X2 - X1, Y2 - Y1);
        // A zero-length world span leaves s and c at 0, which the next line treats as 90°.
        const double s = wlen <= 1e-11 ? 0 : (Y2 - Y1) / wlen;
        const double c = wlen <= 1e-11 ? 0 : (X2 - X1) / wlen;
        // atan keeps the angle between −90° and 90°, so the text never runs upside down; e.g.
        // (0,0)–(10,10) gives 45°, escapement 450. When X1 > X2 the normal flips against this
        // fixed text direction, so the alignment switches to Bottom.
        const double angle = c == 0 ? 90 : std::atan(s / c) * 180 / std::numbers::pi;
        g.Escapement = Round(angle * 10);
        g.Align = {THorzAlign::Center, X1 > X2 ? TVertAlign::Bottom : TVertAlign::Top};
    }

    const char place = Placement();
    const double outside = tw + 8;
    if (place == '-') {
        g.Lines.push_back({At(ax - ux * outside, ay - uy * outside), At(bx, by)});
        // With outside placement, both arrowheads point inward toward each other, and the line
        // continues past the end on the text's side.
        g.Arrows.push_back(Arrowhead(ax, ay, ux, uy));
        g.Arrows.push_back(Arrowhead(bx, by, -ux, -uy));
        g.TextAt = At(ax - ux * outside / 2 + textDx, ay - uy * outside / 2 + textDy);
    } else if (place == '+') {
        g.Lines.push_back({At(ax, ay), At(bx + ux * outside, by + uy * outside)});
        g.Arrows.push_back(Arrowhead(ax, ay, ux, uy));
        g.Arrows.push_back(Arrowhead(bx, by, -ux, -uy));
        g.TextAt = At(bx + ux * outside / 2 + textDx, by + uy * outside / 2 + textDy);
    } else {
        g.Lines.push_back({At(ax, ay), At(bx, by)});
        // With the text between the points, the arrowheads point outward, away from each other.
        g.Arrows.push_back(Arrowhead(ax, ay, -ux, -uy));
        g.Arrows.push_back(Arrowhead(bx, by, ux, uy));
        g.TextAt = At((ax + bx) / 2 + textDx, (ay + by) / 2 + textDy);
    }
    return g;
}

TWorldBounds TCadDim::GetBounds() const {
    TWorldBounds b;
    b.Include(X1, Y1);
    b.Include(X2, Y2);
    const double zoom = View().Zoom;
    // Draw stored the text width plus 8 in world units; scaling back and removing the 8 recovers
    // the pixel width. Example: 40 px at zoom 2 was stored as 24, giving 40 again at zoom 2.
    // Before the first Draw it is 0, and the text is left out.
    const int tw = std::max(0, Round(TextExtent * zoom) - 8);
    const Geometry g = Layout(tw);
    // Layout works in pixels, so each point is turned back into world coordinates before it widens
    // the bounds.
    const auto include = [&](TPoint p) { b.Include(WorldX(p.X), WorldY(p.Y)); };
    for (const auto& line : g.Lines)
        for (TPoint p : line)
            include(p);
    for (const auto& arrow : g.Arrows)
        for (TPoint p : arrow)
            include(p);
    if (tw > 0)
        for (TPoint p : TextCorners(g.TextAt, g.Align, g.Escapement, tw, ZoomedFont().Height))
            include(p);
    return b;
}

bool TCadDim::CrossesRect(const TRect& r) const {
    const double zoom = View().Zoom;
    // Only the lines count; arrowheads and text never make the dimension cross a rectangle.
    const Geometry g = Layout(std::max(0, Round(TextExtent * zoom) - 8));
    for (const auto& line : g.Lines)
        if (SegmentCrossesRect(View(), r, WorldX(line[0].X), WorldY(line[0].Y), WorldX(line[1].X),
                               WorldY(line[1].Y)))
            return true;
    return false;
}

void TCadDim::Draw(TCanvas& canvas) {
    const std::string text = ShownText();
    TCanvasStateGuard keep(canvas);
    const TColor color = canvas.Font.Color;
    // The zoomed font replaces the canvas font but keeps the colour the caller set, such as the
    // selection colour from painting.
    canvas.Font = ZoomedFont();
    canvas.Font.Color = color;
    const int tw = canvas.TextExtent(text).Width;
    // Stored so that GetBounds and CrossesRect, which get no canvas, can rebuild this layout.
    TextExtent = (tw + 8) / View().Zoom;

    const Geometry g = Layout(tw);
    for (const auto& line : g.Lines)
        canvas.Line(line[0], line[1]);
    // Arrowheads are filled in the pen colour; the brush is cleared again before the text is
    // drawn.
    canvas.Brush = {canvas.Pen.Color, TBrushStyle::Solid};
    for (const auto& arrow : g.Arrows)
        canvas.Polygon(arrow);
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.TextOut(g.TextAt, text, g.Align, g.Escapement);
    DrawLabel(ScreenRect(), canvas);
    if (Selected) {
        // Handle squares are HandleSide pixels wide, centred on each point, and drawn only while
        // the shape is selected.
        const int s = HandleSide();
        canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
        canvas.Brush.Style = TBrushStyle::Clear;
        for (TPoint p : {ToScreen(X1, Y1), ToScreen(X2, Y2)})
            canvas.Rectangle({p.X - s / 2, p.Y - s / 2, p.X - s / 2 + s, p.Y - s / 2 + s});
    }
}

int TCadDim::HandleAt(TPoint p) const {
    const auto holds = [p](TPoint c) {
        return PointInRect({c.X - 4, c.Y - 4, c.X + 4, c.Y + 4}, p);
    };
    // When both squares hold the point, handle 1 wins because it is tested first.
    if (holds(ToScreen(X1, Y1)))
        return 1;
    if (holds(ToScreen(X2, Y2)))
        return 2;
    return -1;
}

void TCadDim::Assign(const TCadShape& source) {
    TCadShape::Assign(source);
    // Only the dimension fields come from another TCadDim; TextExtent is left as it is until the
    // copy is drawn.
    if (const auto* d = dynamic_cast<const TCadDim*>(&source)) {
        DimKind = d->DimKind;
        DimOffset = d->DimOffset;
        DimFormat = d->DimFormat;
    }
}

} // namespace quelmo
