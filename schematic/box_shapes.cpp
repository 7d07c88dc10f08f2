/*
 * Defines the box-like schematic shapes: the rectangle TCadREC and the variants that inherit from
 * it and change only their outline, their hit test or their connection points. Each variant passes
 * its kind code to the TCadREC constructor, and CreateNew yields a fresh object of the same class.
 * Outlines are hit-tested edge by edge against a screen rectangle, in model coordinates through
 * the view. Drawing goes through DrawBody for the outline and DrawText for the content, which is
 * centred text for the rectangle and a picture for TCadBMP.
 */
#include "schematic/box_shapes.h"

#include "core/date_time.h"
#include "schematic/builtin_pictures.h"
#include "schematic/cross_eval.h"

#include <array>
#include <cmath>

namespace quelmo {

namespace {
// Ties go to the even integer: 2.5 gives 2, 3.5 gives 4.
int Round(double v) {
    return int(RoundHalfEven(v));
}
} // namespace

// ---- rectangle

TCadREC::TCadREC() : TCadREC("REC") {}

TCadREC::TCadREC(std::string kindCode) : TCadShape(std::move(kindCode), false) {}

std::unique_ptr<TCadShape> TCadREC::CreateNew() const {
    return std::make_unique<TCadREC>();
}

bool TCadREC::CrossesRect(const TRect& r) const {
    const TCadView& v = View();
    // The box touches r when any of its four edges does; an r lying wholly inside the box touches
    // no edge.
    return SegmentCrossesRect(v, r, X1, Y1, X2, Y1) || SegmentCrossesRect(v, r, X1, Y1, X1, Y2) ||
           SegmentCrossesRect(v, r, X1, Y2, X2, Y2) || SegmentCrossesRect(v, r, X2, Y1, X2, Y2);
}

void TCadREC::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Rectangle(r);
}

void TCadREC::DrawHandles(TCanvas& canvas, const TRect& r) {
    const int xc = ScreenX(CenterX());
    const int yc = ScreenY(CenterY());
    DrawHandle(canvas, {xc, r.Top});
    DrawHandle(canvas, {xc, r.Bottom});
    DrawHandle(canvas, {r.Left, yc});
    DrawHandle(canvas, {r.Right, yc});
}

// Handles are numbered by clock position: 12 top, 6 bottom, 9 left, 3 right, -1 for none; when
// handles overlap on a small box, the earlier check wins.
int TCadREC::HandleAt(TPoint p) const {
    const TRect r = ScreenRect();
    const int xc = ScreenX(CenterX());
    const int yc = ScreenY(CenterY());
    if (HandleHolds({xc, r.Top}, p))
        return 12;
    if (HandleHolds({xc, r.Bottom}, p))
        return 6;
    if (HandleHolds({r.Left, yc}, p))
        return 9;
    if (HandleHolds({r.Right, yc}, p))
        return 3;
    return -1;
}

void TCadREC::DrawText(const TRect& r, TCanvas& canvas) {
    if (Val.empty())
        return;
    TCanvasStateGuard keep(canvas);
    const TColor color = canvas.Font.Color;
    canvas.Font = ZoomedFont();
    canvas.Font.Color = color;
    const int lh = canvas.TextExtent("A").Height;
    // Guards the division below against a zero line height.
    if (lh <= 0)
        return;
    const double zoom = View().Zoom;
    // Example: zoom 2, Height 30 and a line height of 14 give Round(60) / 14 = 4 lines; the width
    // leaves room for one W plus two pixels.
    const int maxLines = Round(zoom * Height()) / lh;
    const int maxWidth = Round(zoom * Width()) - canvas.TextExtent("W").Width - 2;
    // A line takes characters while it is narrower than maxWidth, so it may end one character
    // wider; a line that can take none ends the cutting.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < Val.size() && int(lines.size()) < maxLines) {
        std::string line;
        while (pos < Val.size() && canvas.TextExtent(line).Width < maxWidth) {
            // Steps one whole UTF-8 character at a time, so a multibyte character is never split
            // across lines.
            const std::size_t n = Utf8CharBytes(Val, pos);
            line.append(Val, pos, n);
            pos += n;
        }
        if (line.empty())
            break;
        lines.push_back(std::move(line));
    }
    // Centres the block: 4 possible and 2 used lines give k = 1, so the lines sit in slots 2 and 3
    // below r's Bottom.
    const int k = (maxLines - int(lines.size())) / 2;
    const int xc = ScreenX(CenterX());
    for (std::size_t j = 0; j < lines.size(); ++j)
        canvas.TextOut({xc, r.Bottom + (k + int(j) + 1) * lh + 1}, lines[j],
                       {THorzAlign::Center, TVertAlign::Bottom});
}

// ---- rounded rectangle

TCadRRE::TCadRRE() : TCadREC("RRE") {}

std::unique_ptr<TCadShape> TCadRRE::CreateNew() const {
    return std::make_unique<TCadRRE>();
}

void TCadRRE::DrawBody(const TRect& r, TCanvas& canvas) {
    const double zoom = View().Zoom;
    // Corner sizes are model units and scale with the zoom like the box itself.
    canvas.RoundRect(r, Round(zoom * CornerWidth), Round(zoom * CornerHeight));
}

void TCadRRE::Assign(const TCadShape& source) {
    TCadREC::Assign(source);
    // The corner sizes are copied only from another rounded rectangle; any other source keeps this
    // one's corners.
    if (const auto* s = dynamic_cast<const TCadRRE*>(&source)) {
        CornerWidth = s->CornerWidth;
        CornerHeight = s->CornerHeight;
    }
}

// ---- rhombus

TCadRAU::TCadRAU() : TCadREC("RAU") {}

std::unique_ptr<TCadShape> TCadRAU::CreateNew() const {
    return std::make_unique<TCadRAU>();
}

bool TCadRAU::CrossesRect(const TRect& r) const {
    const TCadView& v = View();
    const double xc = CenterX(), yc = CenterY();
    // The four sides run between the edge midpoints: left to top, top to right, right to bottom,
    // bottom to left.
    return SegmentCrossesRect(v, r, X1, yc, xc, Y1) || SegmentCrossesRect(v, r, xc, Y1, X2, yc) ||
           SegmentCrossesRect(v, r, X2, yc, xc, Y2) || SegmentCrossesRect(v, r, X1, yc, xc, Y2);
}

void TCadRAU::DrawBody(const TRect& r, TCanvas& canvas) {
    // Example: Left 10 and Right 21 give 10 + Round(5.5) = 16, since half-even rounding takes 5.5
    // to 6.
    const int midY = r.Top + Round((r.Bottom - r.Top) / 2.0);
    const int midX = r.Left + Round((r.Right - r.Left) / 2.0);
    const std::array<TPoint, 4> p{
        {{r.Left, midY}, {midX, r.Top}, {r.Right, midY}, {midX, r.Bottom}}};
    canvas.Polygon(p);
}

// ---- decision box

TCadYON::TCadYON() : TCadREC("YON") {
    Brush = {clWhite, TBrushStyle::Solid};
}

std::unique_ptr<TCadShape> TCadYON::CreateNew() const {
    return std::make_unique<TCadYON>();
}

void TCadYON::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Rectangle(r);
    TCanvasStateGuard keep(canvas);
    const TColor color = canvas.Font.Color;
    canvas.Font = ZoomedFont();
    canvas.Font.Color = color;
    const int boxHeight = canvas.TextExtent("A").Height + 2;
    const int xc = ScreenX(CenterX());
    canvas.Brush = {clSilver, TBrushStyle::Solid};
    // Two silver boxes one text line high along r's Top edge, split at the centre; the yes and no
    // labels go over the centres of the left and right quarters.
    canvas.Rectangle({r.Left, r.Top - boxHeight, xc, r.Top});
    canvas.Rectangle({xc, r.Top - boxHeight, r.Right, r.Top});
    const TTextAlign bottomCentre{THorzAlign::Center, TVertAlign::Bottom};
    const int left = ScreenX(CenterX() - Width() / 4);
    const int right = ScreenX(CenterX() + Width() / 4);
    canvas.TextOut({left, r.Top - 1}, HGespiegelt ? "nein" : "ja", bottomCentre);
    canvas.TextOut({right, r.Top - 1}, HGespiegelt ? "ja" : "nein", bottomCentre);
}

TPoint TCadYON::ExitPoint(bool yes) const {
    // Without mirroring, yes leaves at the left quarter and no at the right, matching the labels
    // drawn in DrawBody; mirroring swaps both.
    const bool left = yes != HGespiegelt;
    return ToScreen(CenterX() + (left ? -Width() / 4 : Width() / 4), Y1);
}

std::optional<TPoint> TCadYON::InletPoint() const {
    return ToScreen(CenterX(), Y2);
}

std::optional<TPoint> TCadYON::OutletPoint() const {
    return ExitPoint(true);
}

std::optional<TPoint> TCadYON::KUEPoint() const {
    return ExitPoint(false);
}

// ---- ellipse

TCadCIR::TCadCIR() : TCadREC("CIR") {}

std::unique_ptr<TCadShape> TCadCIR::CreateNew() const {
    return std::make_unique<TCadCIR>();
}

bool TCadCIR::CrossesRect(const TRect& r) const {
    TEllipseCrossEval q(View(), r);
    q.CX = (X1 + X2) / 2;
    q.CY = (Y1 + Y2) / 2;
    q.RX = std::abs(X1 - X2) / 2;
    q.RY = std::abs(Y1 - Y2) / 2;
    return CrossesRectEdges(q);
}

void TCadCIR::DrawBody(const TRect& r, TCanvas& canvas) {
    canvas.Ellipse(r);
}

// ---- picture

TCadBMP::TCadBMP() : TCadREC("BMP") {
    Pen.Color = clBlack;
    Pen.Style = TPenStyle::DashDot;
}

std::unique_ptr<TCadShape> TCadBMP::CreateNew() const {
    return std::make_unique<TCadBMP>();
}

void TCadBMP::DrawText(const TRect& r, TCanvas& canvas) {
    // r's Bottom is the upper edge on the screen.
    const TRect target = Stretch ? TRect{r.Left, r.Bottom, r.Right, r.Top}
                                 : TRect{r.Left, r.Bottom, r.Left, r.Bottom};
    // Without Stretch the target has zero size at the corner, so the picture keeps its own size
    // there; an empty name or a failed draw falls back.
    if (!Val.empty() && canvas.DrawPictureFile(target, Val, Stretch))
        return;
    // The built-in picture is stretched into the target, or drawn at its own size from the same
    // corner.
    const TBitmap& fallback = BuiltinPicture(TBuiltinPicture::Bild1);
    canvas.DrawBitmap(
        Stretch ? target
                : TRect{r.Left, r.Bottom, r.Left + fallback.Width, r.Bottom + fallback.Height},
        fallback);
}

} // namespace quelmo
