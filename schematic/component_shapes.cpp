/*
 * Draws and hit-tests the component shapes that carry simulation elements. These are storage
 * boxes, overflows, infiltration boxes, discharge points, catchment triangles, the rain gauge, the
 * ellipses and the settlement root. Each constructor fixes the kind code and fill colour through
 * TCadM3Shape, and each CreateNew returns a new default object of its own class. The DrawBody
 * overrides paint in screen pixels on the rectangle they are given. Port circles come from
 * DrawPortCircle at whatever point KUEPoint, BUEPoint or OutletPoint returns.
 */
#include "schematic/component_shapes.h"

#include "schematic/builtin_pictures.h"

namespace quelmo {

namespace {
// The rectangle one pixel inside r on every side.
TRect Shrunk(const TRect& r) {
    // With corners (10,10) and (60,40), the result is (11,11) to (59,39).
    const TRect n = r.Normalized();
    return {n.Left + 1, n.Top + 1, n.Right - 1, n.Bottom - 1};
}
} // namespace

TCadM3Shape::TCadM3Shape(std::string kindCode, TColor color)
    : TCadShape(std::move(kindCode), true) {
    Brush = {color, TBrushStyle::Solid};
}

void TCadM3Shape::DrawStorageBody(const TRect& r, TCanvas& canvas) {
    canvas.Rectangle(r);
    // q takes its sign from the corner order, so both end boxes lie inside r either way. With Top
    // 0 and Bottom 40, q is -10, and the end boxes span 30 to 40 and 0 to 10. With Left 0 and
    // Right 80, q is 20, and the boxes span 0 to 20 and 60 to 80. A direction other than 3, 6, 9
    // or 12 draws only the outer box.
    const int d = EffectiveDirection();
    if (d == 3 || d == 9) {
        const int q = (r.Right - r.Left) / 4;
        canvas.Rectangle({r.Left, r.Top, r.Left + q, r.Bottom});
        canvas.Rectangle({r.Right - q, r.Top, r.Right, r.Bottom});
    } else if (d == 6 || d == 12) {
        const int q = (r.Top - r.Bottom) / 4;
        canvas.Rectangle({r.Left, r.Bottom, r.Right, r.Bottom + q});
        canvas.Rectangle({r.Left, r.Top - q, r.Right, r.Top});
    }
    // The ports are drawn last so they sit on top of the boxes.
    DrawPortCircle(canvas, KUEPoint());
    DrawPortCircle(canvas, BUEPoint());
}

// ---- overflow

TCadRU::TCadRU() : TCadEBW("RU", clYellow) {}

std::unique_ptr<TCadShape> TCadRU::CreateNew() const {
    return std::make_unique<TCadRU>();
}

void TCadRU::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Rectangle(r);
    canvas.Line({r.Left, r.Top}, {r.Right, r.Bottom});
    DrawPortCircle(canvas, KUEPoint());
}

// The port lies at the middle of one side: direction 3 gives the Y2 edge, 9 the Y1 edge, 6 the X2
// edge and 12 the X1 edge. Any other value gives no port.
std::optional<TPoint> TCadRU::KUEPoint() const {
    switch (Ausrichtung) {
    case 3:
        return MirroredToScreen(CenterX(), Y2);
    case 9:
        return MirroredToScreen(CenterX(), Y1);
    case 6:
        return MirroredToScreen(X2, CenterY());
    case 12:
        return MirroredToScreen(X1, CenterY());
    default:
        return std::nullopt;
    }
}

// ---- tanks

TCadRUB::TCadRUB() : TCadRUB("RUB", clYellow) {}

// This constructor lets TCadRKB reuse the storage drawing under its own code and colour.
TCadRUB::TCadRUB(std::string kindCode, TColor color) : TCadEBW(std::move(kindCode), color) {}

std::unique_ptr<TCadShape> TCadRUB::CreateNew() const {
    return std::make_unique<TCadRUB>();
}

void TCadRUB::DrawBody(const TRect& r, TCanvas& canvas) {
    DrawStorageBody(r, canvas);
}

TCadRKB::TCadRKB() : TCadRUB("RKB", clSkyBlue) {}

std::unique_ptr<TCadShape> TCadRKB::CreateNew() const {
    return std::make_unique<TCadRKB>();
}

TCadOMA::TCadOMA() : TCadM3Shape("OMA", clGreen) {}

std::unique_ptr<TCadShape> TCadOMA::CreateNew() const {
    return std::make_unique<TCadOMA>();
}

void TCadOMA::DrawBody(const TRect& r, TCanvas& canvas) {
    DrawStorageBody(r, canvas);
}

// ---- infiltration

TCadVERSICKERUNG::TCadVERSICKERUNG(std::string kindCode, int pictogramIndex)
    : TCadEBW(std::move(kindCode), clAqua), PictogramIndex(pictogramIndex) {}

void TCadVERSICKERUNG::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Rectangle(r);
    // The picture goes one pixel inside the frame, so the outline stays visible. A PictogramIndex
    // outside 70 to 74 draws Bild1.
    canvas.DrawBitmap(Shrunk(r), Pictogram(PictogramIndex));
}

std::unique_ptr<TCadShape> TCadVFL::CreateNew() const {
    return std::make_unique<TCadVFL>();
}
std::unique_ptr<TCadShape> TCadVBE::CreateNew() const {
    return std::make_unique<TCadVBE>();
}
std::unique_ptr<TCadShape> TCadVMU::CreateNew() const {
    return std::make_unique<TCadVMU>();
}
std::unique_ptr<TCadShape> TCadVRI::CreateNew() const {
    return std::make_unique<TCadVRI>();
}
std::unique_ptr<TCadShape> TCadVSC::CreateNew() const {
    return std::make_unique<TCadVSC>();
}

// ---- discharge point

TCadEST::TCadEST() : TCadM3Shape("EST", clSkyBlue) {}

std::unique_ptr<TCadShape> TCadEST::CreateNew() const {
    return std::make_unique<TCadEST>();
}

// The pen colour changes only when the shape is not selected, so a selected shape keeps its pen.
void TCadEST::DrawBody(const TRect& r, TCanvas& canvas) {
    if (!Selected)
        canvas.Pen.Color = clBlue;
    canvas.Rectangle(r);
    canvas.Pen.Width = 4;
    // For directions 3 and 9 the banks run along the top and bottom edges; every other value puts
    // them along the left and right edges. Each bank is shortened by 2 pixels at both ends.
    if (Ausrichtung == 3 || Ausrichtung == 9) {
        canvas.Line({r.Left + 2, r.Top - 2}, {r.Right - 2, r.Top - 2});
        canvas.Line({r.Left + 2, r.Bottom + 2}, {r.Right - 2, r.Bottom + 2});
    } else {
        canvas.Line({r.Left + 2, r.Top - 2}, {r.Left + 2, r.Bottom + 2});
        canvas.Line({r.Right - 2, r.Top - 2}, {r.Right - 2, r.Bottom + 2});
    }
    canvas.Pen.Width = 1;
    if (!Selected)
        canvas.Pen.Color = clBlack;
    DrawPortCircle(canvas, KUEPoint());
}

// ---- catchments

bool TCadKEZ::Triangle(TPoint& apex, TPoint& base1, TPoint& base2) const {
    // The apex sits at the middle of the side the direction points to, and the base is the
    // opposite side. For example, direction 3 puts the apex at the right edge's middle and the
    // base along the left edge.
    const TRect r = ScreenRect();
    const int xc = ScreenX(CenterX());
    const int yc = ScreenY(CenterY());
    switch (EffectiveDirection()) {
    case 3:
        apex = {r.Right, yc}, base1 = {r.Left, r.Top}, base2 = {r.Left, r.Bottom};
        return true;
    case 9:
        apex = {r.Left, yc}, base1 = {r.Right, r.Top}, base2 = {r.Right, r.Bottom};
        return true;
    case 6:
        apex = {xc, r.Top}, base1 = {r.Left, r.Bottom}, base2 = {r.Right, r.Bottom};
        return true;
    case 12:
        apex = {xc, r.Bottom}, base1 = {r.Left, r.Top}, base2 = {r.Right, r.Top};
        return true;
    default:
        return false;
    }
}

void TCadKEZ::DrawBody(const TRect&, TCanvas& canvas) {
    TPoint p[3];
    if (Triangle(p[0], p[1], p[2]))
        canvas.Polygon(p);
}

bool TCadKEZ::OverlapsRect(const TRect& q) const {
    TPoint a, b1, b2;
    if (!Triangle(a, b1, b2))
        return false;
    // The tested point is q's upper-left corner moved by 2 pixels in x and y. r is twice the
    // signed area of the triangle, and u and v are the matching areas with p swapped in; long long
    // keeps the products from overflowing int.
    const TPoint p{q.Left + 2, q.Top + 2};
    const auto cross = [](long long ax, long long ay, long long bx, long long by) {
        return ax * by - ay * bx;
    };
    long long r = cross(a.X - b2.X, a.Y - b2.Y, b1.X - b2.X, b1.Y - b2.Y);
    long long u = cross(p.X - b2.X, p.Y - b2.Y, b1.X - b2.X, b1.Y - b2.Y);
    long long v = cross(a.X - b2.X, a.Y - b2.Y, p.X - b2.X, p.Y - b2.Y);
    // A flat triangle has zero area and is never hit.
    if (r == 0)
        return false;
    if (r < 0)
        r = -r, u = -u, v = -v;
    // The signs are flipped first so that r is positive. Example: b2 (0,0), b1 (10,0), a (0,10)
    // and p (2,2) give r -100, u -20 and v -20, which flip to 100, 20 and 20. Since 20 + 20 <=
    // 100, p is inside.
    return u >= 0 && v >= 0 && u + v <= r;
}

std::unique_ptr<TCadShape> TCadKEM::CreateNew() const {
    return std::make_unique<TCadKEM>();
}
std::unique_ptr<TCadShape> TCadKES::CreateNew() const {
    return std::make_unique<TCadKES>();
}
std::unique_ptr<TCadShape> TCadKER::CreateNew() const {
    return std::make_unique<TCadKER>();
}
std::unique_ptr<TCadShape> TCadAEO::CreateNew() const {
    return std::make_unique<TCadAEO>();
}
std::unique_ptr<TCadShape> TCadAEK::CreateNew() const {
    return std::make_unique<TCadAEK>();
}

// ---- rain gauge

TCadREG::TCadREG() : TCadM3Shape("REG", clWhite) {}

std::unique_ptr<TCadShape> TCadREG::CreateNew() const {
    return std::make_unique<TCadREG>();
}

// This replaces the whole Draw: frame, label, the rain picture one pixel inside the frame, then
// the outlet port.
void TCadREG::Draw(TCanvas& canvas) {
    const TRect r = ScreenRect();
    canvas.Rectangle(r);
    DrawLabel(r, canvas);
    canvas.DrawBitmap(Shrunk(r), BuiltinPicture(TBuiltinPicture::Regen));
    DrawPortCircle(canvas, OutletPoint());
}

// ---- ellipses

bool TCadM3Ellipse::OverlapsRect(const TRect& q) const {
    // Only half the screen width is used as the radius, so the height is ignored. Example: width
    // 50 gives d 25, and a point 20 right and 15 down from the centre gives 400 + 225 = 625 <=
    // 625, a hit.
    const TRect r = ScreenRect();
    const long long d = (r.Right - r.Left) / 2;
    const long long dx = q.Left + 2 - ScreenX(CenterX());
    const long long dy = q.Top + 2 - ScreenY(CenterY());
    return dx * dx + dy * dy <= d * d;
}

void TCadM3Ellipse::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Ellipse(r);
}

TCadCON::TCadCON() : TCadM3Ellipse("CON", clWhite) {
    // With a clear brush only the outline is drawn.
    Brush.Style = TBrushStyle::Clear;
    TextPos = 0;
}

std::unique_ptr<TCadShape> TCadCON::CreateNew() const {
    return std::make_unique<TCadCON>();
}

TCadKLG::TCadKLG() : TCadM3Ellipse("KLG", clGreen) {}

std::unique_ptr<TCadShape> TCadKLG::CreateNew() const {
    return std::make_unique<TCadKLG>();
}

// ---- settlement area

TCadNET::TCadNET() : TCadM3Shape("NET", clWhite) {
    // Draw is empty for this kind, and Visible is false as well.
    Brush.Style = TBrushStyle::Clear;
    Visible = false;
    Font = TFont{};
}

std::unique_ptr<TCadShape> TCadNET::CreateNew() const {
    return std::make_unique<TCadNET>();
}

} // namespace quelmo
