/*
 * The base shape of a drawing: a world box from X1,Y1 to X2,Y2 with direction, mirroring and
 * style, plus three outgoing links (parent, KUE, GEW). Each link's target records the linking
 * shape in its linkedFrom_ list. Every link edit goes through Relink, which keeps both sides in
 * step; FindUpstream walks linkedFrom_ to refuse loops, and ReleaseUpstream and DisconnectAll
 * unhook a shape in both directions. Geometry converts between world and screen through the
 * model's view, or a shared default view when the shape has no model. Draw runs body, label, text,
 * links, ports with flow arrow and handles in that order, and subclasses override the pieces.
 */
#include "schematic/shape.h"

#include "core/date_time.h"
#include "core/element.h"
#include "schematic/cross_eval.h"
#include "schematic/drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace quelmo {

namespace {

// All pixel rounding in this file goes through here.
int Round(double v) {
    return int(RoundHalfEven(v));
}

bool CodeIn(std::string_view code, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

bool IsCatchmentCode(std::string_view code) {
    return CodeIn(code, {"KEZ", "KEM", "KES", "KER", "AEO", "AEK"});
}

bool IsInfiltrationCode(std::string_view code) {
    return CodeIn(code, {"VER", "VFL", "VBE", "VMU", "VRI", "VSC"});
}

bool IsStorageStructureCode(std::string_view code) {
    // Storage structures include every infiltration code as well.
    return CodeIn(code, {"EBW", "RU", "RUB", "RKB"}) || IsInfiltrationCode(code);
}

bool IsFlowchartCode(std::string_view code) {
    return CodeIn(code, {"REC", "RRE", "CIR", "YON", "RAU", "DOT"});
}

bool IsArcCode(std::string_view code) {
    return CodeIn(code, {"Arc", "Cho", "PIE"});
}

// Hydrological shapes start at direction 9 with the label at position 12; other shapes keep their
// member defaults.
TCadShape::TCadShape(std::string kindCode, bool hydrological)
    : kindCode_(std::move(kindCode)), hydrological_(hydrological) {
    Pen.Style = TPenStyle::InsideFrame;
    Brush.Style = TBrushStyle::Clear;
    if (hydrological_) {
        Ausrichtung = 9;
        TextPos = 12;
    }
}

TCadShape::~TCadShape() = default;

void TCadShape::SetElement(std::unique_ptr<TElement> element) {
    // The shape takes ownership of the element and registers itself with it; passing null just
    // drops the current element.
    element_ = std::move(element);
    if (element_)
        element_->SetShape(this);
}

// ---- links

void TCadShape::RemoveFromList(TCadShape* target) {
    // Removes only the first occurrence, matching the single push per link in Relink; a shape that
    // links to one target twice, say as parent and as KUE, appears twice in that target's list.
    auto& list = target->linkedFrom_;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
}

void TCadShape::Relink(TCadShape*& slot, TCadShape* target) {
    // Unhooks from the old target before hooking to the new one, so setting the same target again
    // still leaves a single entry.
    if (slot)
        RemoveFromList(slot);
    if (target)
        target->linkedFrom_.push_back(this);
    slot = target;
}

void TCadShape::SetParent(TCadShape* target) {
    // A link to itself is ignored; loops are not checked here, CheckLinkTo answers that.
    if (target != this)
        Relink(parent_, target);
}

void TCadShape::SetKUE(TCadShape* target) {
    if (target != this)
        Relink(kue_, target);
}

void TCadShape::SetGEW(TCadShape* target) {
    if (target != this)
        Relink(gew_, target);
}

void TCadShape::ClearKUE() {
    Relink(kue_, nullptr);
}
void TCadShape::ClearGEW() {
    Relink(gew_, nullptr);
}

void TCadShape::ReleaseUpstream() {
    // Shapes whose parent is this one go to the model's root if they are hydrological and this
    // shape is not the root; all others lose their parent.
    TCadShape* root = Model ? Model->Root() : nullptr;
    // Copy: relinking edits this list.
    const std::vector<TCadShape*> upstream = linkedFrom_;
    for (TCadShape* s : upstream)
        if (s->parent_ == this)
            s->SetParent(s->IsHydrological() && root != this ? root : nullptr);
}

void TCadShape::DisconnectAll() {
    ReleaseUpstream();
    TCadShape* root = Model ? Model->Root() : nullptr;
    // This shape itself moves under the root, unless it is the root or has no model, in which case
    // it gets no parent.
    SetParent(root != this ? root : nullptr);
    ClearKUE();
    ClearGEW();
    // Copied again because clearing links on other shapes shrinks this list.
    const std::vector<TCadShape*> upstream = linkedFrom_;
    for (TCadShape* s : upstream) {
        if (s->kue_ == this)
            s->ClearKUE();
        if (s->gew_ == this)
            s->ClearGEW();
    }
}

// Depth-first over linkedFrom_, the shapes that link here by any of the three links; returns the
// target if it links here directly or through a chain. Pushing in reverse keeps the walk in list
// order, and the seen set skips shapes already expanded, so loops end.
TCadShape* TCadShape::FindUpstream(const TCadShape* target) {
    if (this == target)
        return this;
    std::unordered_set<const TCadShape*> seen{this};
    std::vector<TCadShape*> stack(linkedFrom_.rbegin(), linkedFrom_.rend());
    while (!stack.empty()) {
        TCadShape* s = stack.back();
        stack.pop_back();
        if (s == target)
            return s;
        if (!seen.insert(s).second)
            continue;
        for (auto it = s->linkedFrom_.rbegin(); it != s->linkedFrom_.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

LinkRefusal TCadShape::CheckLinkTo(const TCadShape* target) {
    // A link to a target that already reaches this shape upstream would close a cycle: if B's
    // parent is A, linking A to B finds B upstream of A and is refused. A null target is accepted.
    if (target == this)
        return LinkRefusal::Self;
    if (target && FindUpstream(target))
        return LinkRefusal::Loop;
    return LinkRefusal::None;
}

// ---- geometry

std::unique_ptr<TCadShape> TCadShape::CreateNew() const {
    // Gives a plain base shape with the same code and flag; subclasses return their own type.
    return std::make_unique<TCadShape>(kindCode_, hydrological_);
}

void TCadShape::PlaceAt(double x1, double y1) {
    // Anchors the first corner and sizes the box from DefaultSize: a 12 × 12 shape placed at
    // (100,50) spans (100,50) to (112,62).
    const TWorldSize size = DefaultSize();
    X1 = x1;
    Y1 = y1;
    X2 = x1 + size.Width;
    Y2 = y1 + size.Height;
}

TWorldBounds TCadShape::GetBounds() const {
    // The bounds are ordered whichever corner holds the larger values.
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

bool TCadShape::CrossesRect(const TRect& r) const {
    const TCadView& v = View();
    // Each segment is tested in screen terms through the view, and any single hit counts.
    return SegmentCrossesRect(v, r, X1, Y1, X2, Y2) || SegmentCrossesRect(v, r, X1, Y1, X1, Y2) ||
           SegmentCrossesRect(v, r, X1, Y2, X2, Y2) || SegmentCrossesRect(v, r, X2, Y1, X2, Y2);
}

bool TCadShape::OverlapsRect(const TRect& r) const {
    // Strict comparisons, so merely touching the rectangle's border is no overlap.
    return ScreenX(X1) < r.Right && r.Left < ScreenX(X2) && r.Top < ScreenY(Y1) &&
           ScreenY(Y2) < r.Bottom;
}

void TCadShape::MoveWithUpstream(int dx, int dy) {
    // The Moved marks double as the visited set, so a loop in the links ends the walk.
    std::vector<TCadShape*> todo{this};
    while (!todo.empty()) {
        TCadShape* s = todo.back();
        todo.pop_back();
        if (s->Moved)
            continue;
        s->Moved = true;
        s->MoveBy(dx, dy);
        for (TCadShape* u : s->linkedFrom_)
            if (!u->Selected && !u->Moved)
                todo.push_back(u);
    }
}

void TCadShape::MoveBy(int dx, int dy) {
    // The size stays in world units; only the first corner passes through screen pixels.
    const double w = X2 - X1;
    const double h = Y2 - Y1;
    X1 = WorldX(ScreenX(X1) + dx);
    Y1 = WorldY(ScreenY(Y1) + dy);
    X2 = X1 + w;
    Y2 = Y1 + h;
}

void TCadShape::Rotate() {
    if (!CanTurn())
        return;
    // Steps a quarter turn, 3 to 6 to 9 to 12, and 12 wraps round to 3.
    SetDirection(Ausrichtung + 3 > 12 ? Ausrichtung - 9 : Ausrichtung + 3);
}

void TCadShape::SetDirection(int d) {
    // The same direction, or a shape that cannot turn, leaves everything unchanged.
    if (d == Ausrichtung || !CanTurn())
        return;
    const double w = Width();
    const double h = Height();
    const auto horizontal = [](int v) { return v == 0 || v == 3 || v == 9; };
    const auto vertical = [](int v) { return v == 6 || v == 12; };
    // Switching between horizontal (0, 3, 9) and vertical (6, 12) swaps width and height around
    // X1,Y1, so a 40 × 20 box turned from 3 to 6 becomes 20 × 40; other direction values swap
    // nothing.
    const bool turns =
        (horizontal(Ausrichtung) && vertical(d)) || (vertical(Ausrichtung) && horizontal(d));
    X2 = X1 + (turns ? h : w);
    Y2 = Y1 + (turns ? w : h);
    Ausrichtung = d;
}

int TCadShape::EffectiveDirection() const {
    int d = Ausrichtung;
    // Mirroring reverses the flow: horizontally 3 and 9 trade places, vertically 6 and 12, so 6
    // mirrored vertically gives 12.
    if (HGespiegelt && (d == 3 || d == 9))
        d = 12 - d;
    if (VGespiegelt && (d == 6 || d == 12))
        d = 18 - d;
    return d;
}

double TCadShape::Width() const {
    return std::abs(X1 - X2);
}

double TCadShape::Height() const {
    return std::abs(Y2 - Y1);
}

TPoint TCadShape::MirroredToScreen(double x, double y) const {
    // Reflects across the box's centre line, so x at X1 maps to X2.
    if (HGespiegelt)
        x = X1 + X2 - x;
    if (VGespiegelt)
        y = Y1 + Y2 - y;
    return ToScreen(x, y);
}

std::optional<TPoint> TCadShape::BoxAttachPoint(Attach which) const {
    const int d = Ausrichtung;
    const bool horizontal = d == 3 || d == 9;
    // Directions other than 3, 6, 9 and 12 give no attach points.
    if (!horizontal && d != 6 && d != 12)
        return std::nullopt;
    const double w = Width();
    const double h = Height();
    if (which == Attach::Inlet || which == Attach::Outlet) {
        const int xc = ScreenX(CenterX());
        const int yc = ScreenY(CenterY());
        // Inlet and outlet by direction; the mirror across the flow axis swaps them.
        const std::array<TPoint, 2> io =
            d == 3   ? std::array{TPoint{ScreenX(X1), yc}, TPoint{ScreenX(X2), yc}}
            : d == 9 ? std::array{TPoint{ScreenX(X2), yc}, TPoint{ScreenX(X1), yc}}
            : d == 6 ? std::array{TPoint{xc, ScreenY(Y2)}, TPoint{xc, ScreenY(Y1)}}
                     : std::array{TPoint{xc, ScreenY(Y1)}, TPoint{xc, ScreenY(Y2)}};
        const bool swap = horizontal ? HGespiegelt : VGespiegelt;
        // Without mirroring the inlet is the first entry; at direction 3 that is the middle of the
        // X1 edge, and the outlet is the middle of the X2 edge.
        return io[(which == Attach::Inlet) == swap ? 1 : 0];
    }
    const bool kue = which == Attach::KUE;
    // KUE and BUE sit one eighth of the box length in from opposite ends of one side, then get
    // mirrored like the drawing: at direction 3 with X1 0 and X2 80, KUE lies at X 70 and BUE at X
    // 10, both on Y2.
    switch (d) {
    case 3:
        return kue ? MirroredToScreen(X2 - w / 8, Y2) : MirroredToScreen(X1 + w / 8, Y2);
    case 9:
        return kue ? MirroredToScreen(X1 + w / 8, Y1) : MirroredToScreen(X2 - w / 8, Y1);
    case 6:
        return kue ? MirroredToScreen(X2, Y1 + h / 8) : MirroredToScreen(X2, Y2 - h / 8);
    default:
        return kue ? MirroredToScreen(X1, Y2 - h / 8) : MirroredToScreen(X1, Y1 + h / 8);
    }
}

std::optional<TPoint> TCadShape::InletPoint() const {
    return BoxAttachPoint(Attach::Inlet);
}
std::optional<TPoint> TCadShape::OutletPoint() const {
    return BoxAttachPoint(Attach::Outlet);
}
std::optional<TPoint> TCadShape::KUEPoint() const {
    return BoxAttachPoint(Attach::KUE);
}
std::optional<TPoint> TCadShape::BUEPoint() const {
    return BoxAttachPoint(Attach::BUE);
}

const TCadView& TCadShape::View() const {
    // A shape without a model uses one shared default view, so screen conversions still work.
    static const TCadView detached;
    return Model ? Model->View() : detached;
}

// ---- drawing

void TCadShape::Draw(TCanvas& canvas) {
    const TRect r = ScreenRect();
    DrawBody(r, canvas);
    DrawLabel(r, canvas);
    DrawText(r, canvas);
    DrawLinks(canvas);
    // Port circles and the flow arrow appear only on hydrological shapes wider than 13 world
    // units.
    if (IsHydrological() && Width() > 13) {
        DrawPortCircle(canvas, InletPoint());
        DrawPortCircle(canvas, OutletPoint());
        DrawFlowArrow(canvas, r);
    }
    if (Selected)
        DrawHandles(canvas, r);
}

// Hooks that subclasses override; the base shape draws no body, handles or text.
void TCadShape::DrawBody(const TRect&, TCanvas&) {}
void TCadShape::DrawHandles(TCanvas&, const TRect&) {}
void TCadShape::DrawText(const TRect&, TCanvas&) {}

int TCadShape::HandleAt(TPoint) const {
    return -1;
}

TFont TCadShape::ZoomedFont() const {
    TFont f = Font;
    // The font size scales with the view zoom: size 10 at zoom 1.5 becomes 15.
    f.SetSize(Round(Font.Size() * View().Zoom));
    return f;
}

void TCadShape::DrawLabel(const TRect& r, TCanvas& canvas) {
    // Only the four clock positions place a label; any other TextPos hides it.
    if (TextPos != 3 && TextPos != 6 && TextPos != 9 && TextPos != 12)
        return;
    TCanvasStateGuard keep(canvas);
    canvas.Font = ZoomedFont();
    canvas.Brush.Style = TBrushStyle::Clear;
    const int w = canvas.TextExtent(Name).Width;
    // The height of "A" serves as the line height for placement.
    const int th = canvas.TextExtent("A").Height;
    // The middle of the drawn bounds, which for polylines and dimensions are not X1 to Y2.
    const int xc = r.Left + (r.Right - r.Left) / 2;
    const int yc = r.Bottom + (r.Top - r.Bottom) / 2;
    TPoint topLeft;
    // Placed by clock face: 3 to the right with a 4-pixel gap, 9 to the left, 6 at r.Top, and 12
    // ending th + 2 pixels before r.Bottom, each centred on the bounds across the other axis.
    switch (TextPos) {
    case 3:
        topLeft = {r.Right + 4, yc - th / 2};
        break;
    case 9:
        topLeft = {r.Left - w - 4, yc - th / 2};
        break;
    case 6:
        topLeft = {xc - w / 2, r.Top};
        break;
    default:
        topLeft = {xc - w / 2, r.Bottom - th - 2};
        break;
    }
    // Drawn centred at the top-left's X plus half the width, which puts the text back on the box's
    // horizontal middle.
    canvas.TextOut({topLeft.X + w / 2, topLeft.Y}, Name, {THorzAlign::Center, TVertAlign::Top});
}

int TCadShape::HandleSide() const {
    // 8 pixels at zoom 1, scaled with the zoom so that zoom 2 gives 16; drawing and hit testing
    // both use it, so they agree.
    return Round(8 * View().Zoom);
}

void TCadShape::DrawHandle(TCanvas& canvas, TPoint at) const {
    const int s = HandleSide();
    TCanvasStateGuard keep(canvas);
    // Handles are a black outline on white, whatever the shape's pen.
    canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    canvas.Brush = {clWhite, TBrushStyle::Solid};
    const int left = at.X - s / 2;
    const int top = at.Y - s / 2;
    canvas.Rectangle({left, top, left + s, top + s});
}

bool TCadShape::HandleHolds(TPoint handle, TPoint p) const {
    const int s = HandleSide();
    const int left = handle.X - s / 2;
    const int top = handle.Y - s / 2;
    return PointInRect({left, top, left + s, top + s}, p);
}

void TCadShape::DrawLinkLine(TCanvas& canvas, std::optional<TPoint> from,
                             std::optional<TPoint> to) const {
    // A missing attach point at either end draws nothing.
    if (!from || !to)
        return;
    const TPoint a = *from;
    const TPoint b = *to;
    canvas.Line(a, b);
    if (!LinkArrow)
        return;
    const TPoint m{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    // The head's two back corners lie 8 pixels back along the line, 0.5 rad to either side.
    const double back = std::atan2(double(b.Y - a.Y), double(b.X - a.X)) + std::numbers::pi;
    const std::array<TPoint, 3> head{
        m, TPoint{m.X + Round(8 * std::cos(back + 0.5)), m.Y + Round(8 * std::sin(back + 0.5))},
        TPoint{m.X + Round(8 * std::cos(back - 0.5)), m.Y + Round(8 * std::sin(back - 0.5))}};
    canvas.Polygon(head);
}

void TCadShape::DrawLinks(TCanvas& canvas) const {
    const TCadView& v = View();
    // The parent link runs from this outlet to the parent's inlet in the current pen colour.
    if (parent_ && parent_->Visible && v.ShowParent)
        DrawLinkLine(canvas, OutletPoint(), parent_->InletPoint());
    // Catchments draw KUE as flow in from the target's outlet and GEW as flow out to its inlet;
    // other shapes start from their own KUE and BUE points.
    const bool catchment = IsCatchmentCode(kindCode_);
    const auto coloured = [&](TColor color, std::optional<TPoint> a, std::optional<TPoint> b) {
        // Only the pen colour changes, and it is put back after the line.
        const TColor before = canvas.Pen.Color;
        canvas.Pen.Color = color;
        DrawLinkLine(canvas, a, b);
        canvas.Pen.Color = before;
    };
    if (kue_ && kue_->Visible) {
        if (catchment) {
            if (v.ShowREG)
                coloured(clBlue, kue_->OutletPoint(), InletPoint());
        } else if (v.ShowKUE) {
            coloured(clFuchsia, KUEPoint(), kue_->InletPoint());
        }
    }
    if (gew_ && gew_->Visible) {
        if (catchment) {
            if (v.ShowGEW)
                coloured(clSkyBlue, OutletPoint(), gew_->InletPoint());
        } else if (v.ShowBUE) {
            coloured(clBlue, BUEPoint(), gew_->InletPoint());
        }
    }
}

void TCadShape::DrawPortCircle(TCanvas& canvas, std::optional<TPoint> at) const {
    if (at)
        canvas.Ellipse({at->X - 2, at->Y - 2, at->X + 2, at->Y + 2});
}

void TCadShape::DrawFlowArrow(TCanvas& canvas, const TRect& r) const {
    // Each end of the arrow is inset by a third of the larger side in pixels: a 60-unit box at
    // zoom 1 gives l = 20.
    const int l = Round(View().Zoom * std::max(Width(), Height()) * 0.33);
    const int xc = ScreenX(CenterX());
    const int yc = ScreenY(CenterY());
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    std::array<TPoint, 5> p;
    // Uses the mirrored direction so the arrow follows the flow as drawn; any other direction
    // draws no arrow.
    switch (EffectiveDirection()) {
    case 3:
        // Five points: tail, tip, one barb, the other barb and back to the tip, drawn as one
        // filled polygon with barbs 4 pixels out.
        p = {{{L + l, yc}, {R - l, yc}, {R - l - 4, yc + 4}, {R - l - 4, yc - 4}, {R - l, yc}}};
        break;
    case 9:
        p = {{{R - l, yc}, {L + l, yc}, {L + l + 4, yc + 4}, {L + l + 4, yc - 4}, {L + l, yc}}};
        break;
    case 6:
        p = {{{xc, B + l}, {xc, T - l}, {xc + 4, T - l - 4}, {xc - 4, T - l - 4}, {xc, T - l}}};
        break;
    case 12:
        p = {{{xc, T - l}, {xc, B + l}, {xc + 4, B + l + 4}, {xc - 4, B + l + 4}, {xc, B + l}}};
        break;
    default:
        return;
    }
    const TBrush before = canvas.Brush;
    // A black fill only for the arrow, then the brush is restored.
    canvas.Brush = {clBlack, TBrushStyle::Solid};
    canvas.Polygon(p);
    canvas.Brush = before;
}

// ---- copying

void TCadShape::Assign(const TCadShape& source) {
    // Copies geometry and style; name, kind code, element, selection and model stay the target's
    // own.
    X1 = source.X1;
    Y1 = source.Y1;
    X2 = source.X2;
    Y2 = source.Y2;
    HGespiegelt = source.HGespiegelt;
    VGespiegelt = source.VGespiegelt;
    LinkArrow = source.LinkArrow;
    Ausrichtung = source.Ausrichtung;
    TextPos = source.TextPos;
    Val = source.Val;
    Font = source.Font;
    Pen = source.Pen;
    Brush = source.Brush;
    Alignment = source.Alignment;
    Format = source.Format;
    // The target's own KUE and GEW links are dropped rather than taken from the source, while its
    // parent link stays.
    ClearKUE();
    ClearGEW();
    // The runtime marks reset, so the copy starts visible and unmoved.
    Solid = false;
    Moved = false;
    Visible = true;
}

} // namespace quelmo
