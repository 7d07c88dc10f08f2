/*
 * Maps world coordinates, with y upwards, to screen pixels, with y downwards, through an origin
 * and a zoom, and paints the background, the grid, the origin marker and the drawing onto a
 * canvas. The checked setters change the origin, zoom and grid, and report each real change
 * through OnChange. ZoomToExtents and ExportFrame derive the origin, the zoom or a frame from the
 * model's extents. PaintExport points the view at an export frame for a while and hands itself to
 * the model as its view, then restores both.
 */
#include "schematic/view.h"

#include "core/date_time.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"

#include <algorithm>

namespace quelmo {

namespace {
// Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4; every screen coordinate passes through
// here.
int Round(double v) {
    return int(RoundHalfEven(v));
}
} // namespace

void TWorldBounds::Include(double x, double y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
}

void TWorldBounds::Include(const TWorldBounds& b) {
    MinX = std::min(MinX, b.MinX);
    MinY = std::min(MinY, b.MinY);
    MaxX = std::max(MaxX, b.MaxX);
    MaxY = std::max(MaxY, b.MaxY);
}

TCadView::TCadView() {
    SelPen.Color = clRed;
    SelPen.Style = TPenStyle::Dot;
}

void TCadView::Changed() {
    if (OnChange)
        OnChange();
}

int TCadView::ToScreenX(double x) const {
    return Round((x - OrgX) * Zoom);
}

int TCadView::ToScreenY(double y) const {
    // Screen y grows downwards, so world y is flipped against the surface height: with OrgY 0,
    // Zoom 1 and Height 100, world y 30 lands on pixel row 70.
    return Height - Round((y - OrgY) * Zoom);
}

double TCadView::ToWorldX(int sx) const {
    return sx / Zoom + OrgX;
}

double TCadView::ToWorldY(int sy) const {
    // The inverse of ToScreenY, apart from its rounding; a pixel maps back to a fractional world
    // position.
    return (Height - sy) / Zoom + OrgY;
}

TRect TCadView::ShapeRect(const TCadShape& shape) const {
    const TWorldBounds b = shape.GetBounds();
    return {ToScreenX(b.MinX), ToScreenY(b.MinY), ToScreenX(b.MaxX), ToScreenY(b.MaxY)};
}

void TCadView::SetOrigin(double x, double y) {
    // The comparison is exact, so only a real change raises OnChange and a repaint.
    if (x == OrgX && y == OrgY)
        return;
    OrgX = x;
    OrgY = y;
    Changed();
}

void TCadView::SetZoom(double z) {
    if (z == Zoom || z <= 1e-17 || z >= 1e6)
        return;
    Zoom = z;
    Changed();
}

void TCadView::SetOriginAndZoom(double x, double y, double z) {
    OrgX = x;
    OrgY = y;
    // The origin is stored directly; OnChange fires only through SetZoom, so it is not raised when
    // z equals the current zoom or is rejected.
    SetZoom(z);
}

void TCadView::SetGridMajor(double g) {
    if (g == GridMajor || g < 0 || g >= 1e7)
        return;
    GridMajor = g;
    // Keeps GridMinor <= GridMajor: setting the major spacing to 10 while the minor spacing is 20
    // lowers the minor spacing to 10.
    if (g < GridMinor)
        GridMinor = g;
    Changed();
}

void TCadView::SetGridMinor(double g) {
    if (g == GridMinor || g < 0 || g >= 1e7)
        return;
    GridMinor = g;
    if (g > GridMajor)
        GridMajor = g;
    Changed();
}

void TCadView::SetGridColor(TColor c) {
    if (c == GridColor)
        return;
    GridColor = c;
    Changed();
}

void TCadView::CopySettingsFrom(const TCadView& other) {
    // Fields are written directly, so no OnChange is raised here; the caller repaints.
    OrgX = other.OrgX;
    OrgY = other.OrgY;
    Zoom = other.Zoom;
    GridColor = other.GridColor;
    GridMajor = other.GridMajor;
    GridMinor = other.GridMinor;
    ShowGEW = other.ShowGEW;
    ShowKUE = other.ShowKUE;
    ShowParent = other.ShowParent;
    ShowGrid = other.ShowGrid;
    ShowBUE = other.ShowBUE;
    ShowREG = other.ShowREG;
}

void TCadView::ZoomToExtents(const TCadModel& model, bool selectedOnly) {
    const TWorldBounds e = model.Extents(selectedOnly);
    const double spanX = e.MaxX - e.MinX;
    const double spanY = e.MaxY - e.MinY;
    // A zero span, such as a single point or a straight horizontal line, uses factor 1 on that
    // axis instead of dividing by zero.
    const double zx = spanX > 0 ? Width / spanX : 1;
    const double zy = spanY > 0 ? Height / spanY : 1;
    // Example: a 200 by 100 surface and extents 400 wide and 100 high give zx 0.5 and zy 1, so
    // Zoom becomes 0.45.
    Zoom = 0.9 * std::min(zx, zy);
    // The visible world width Width / Zoom minus the span, halved, is the margin on each side; in
    // the example 200 / 0.45 is about 444.4, so OrgX lies about 22.2 left of MinX.
    OrgX = e.MinX - (Width / Zoom - spanX) / 2;
    OrgY = e.MinY - (Height / Zoom - spanY) / 2;
    Changed();
}

void TCadView::PaintBackground(TCanvas& canvas) const {
    canvas.Brush = {Color, TBrushStyle::Solid};
    canvas.FillRect({0, 0, Width, Height});
    canvas.Pen = {GridColor, 1, TPenStyle::Solid, TPenMode::Copy};
    if (!ShowGrid)
        return;
    const double x0 = ToWorldX(0);
    const double y0 = ToWorldY(Height);
    // Minor grid dots appear only when they lie more than 10 pixels apart; with GridMinor 20 that
    // needs a zoom above 0.525.
    if (Round(GridMinor * Zoom) > 10) {
        const int nx = Round(Width / Zoom / GridMinor);
        const int ny = Round(Height / Zoom / GridMinor);
        // The dots start at the multiple of GridMinor nearest to the world position of the
        // surface's lower-left corner, with one dot per spacing across the surface.
        const double startX = GridMinor * Round(x0 / GridMinor);
        const double startY = GridMinor * Round(y0 / GridMinor);
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j)
                canvas.SetPixel(
                    {ToScreenX(i * GridMinor + startX), ToScreenY(j * GridMinor + startY)},
                    GridColor);
    }
    // Major lines need at least 3 pixels between them, so a zoomed-out view is not filled solid
    // with lines.
    if (Round(GridMajor * Zoom) >= 3) {
        // One step before the rounded start, so the first line left of and below the surface's
        // edge is not missed.
        const double startX = GridMajor * Round(x0 / GridMajor);
        const double startY = GridMajor * Round(y0 / GridMajor);
        // The vertical lines continue rightwards until one lies beyond Width.
        for (int i = -1;; ++i) {
            const int x = ToScreenX(i * GridMajor + startX);
            if (x > Width)
                break;
            canvas.Line({x, 0}, {x, Height});
        }
        // Screen y falls as world y rises, so the horizontal lines stop once one lies above the
        // top edge.
        for (int j = -1;; ++j) {
            const int y = ToScreenY(j * GridMajor + startY);
            if (y < 0)
                break;
            canvas.Line({0, y}, {Width, y});
        }
    }
}

void TCadView::PaintOriginMarker(TCanvas& canvas) const {
    canvas.Pen = {clRed, 1, TPenStyle::Solid, TPenMode::Copy};
    // Two 10-pixel arrows start at world (0, 0): one points right along x and one points up the
    // screen along y.
    const int ox = ToScreenX(0);
    const int oy = ToScreenY(0);
    canvas.Line({ox, oy}, {ox + 10, oy});
    canvas.Line({ox + 10, oy}, {ox + 5, oy + 2});
    canvas.Line({ox + 10, oy}, {ox + 5, oy - 2});
    canvas.Line({ox, oy}, {ox, oy - 10});
    canvas.Line({ox, oy - 10}, {ox - 2, oy - 5});
    canvas.Line({ox, oy - 10}, {ox + 2, oy - 5});
}

void TCadView::Paint(TCanvas& canvas, TCadModel* model) {
    canvas.Font = Font;
    PaintBackground(canvas);
    if (model)
        model->Paint(canvas);
    // The marker is painted after the model, so shapes cannot cover it.
    if (ShowGrid)
        PaintOriginMarker(canvas);
}

TExportFrame TCadView::ExportFrame(const TCadModel& model, bool selectedOnly) const {
    TWorldBounds e = model.Extents(selectedOnly);
    // An empty drawing still holds the start values of the bounds; the single origin point keeps
    // the frame small and finite.
    if (e.IsEmpty())
        e = {0, 0, 0, 0};
    TExportFrame f;
    f.OrgX = e.MinX - 50;
    f.OrgY = e.MinY - 50;
    // Example: extents 400 wide at Zoom 0.5 give (400 + 100) * 0.5 = 250 pixels.
    f.Width = Round((e.MaxX - e.MinX + 100) * Zoom);
    f.Height = Round((e.MaxY - e.MinY + 100) * Zoom);
    return f;
}

void TCadView::PaintExport(TCanvas& canvas, TCadModel& model, const TExportFrame& frame) {
    // The origin, the size and the model's current view are saved, so the window's view is back as
    // it was after the export.
    const double orgX = OrgX, orgY = OrgY;
    const int width = Width, height = Height;
    TCadView* shown = model.AttachedView();
    // Zoom is kept, so the picture has the window's scale, the same scale that ExportFrame used
    // for the pixel size.
    OrgX = frame.OrgX;
    OrgY = frame.OrgY;
    Width = frame.Width;
    Height = frame.Height;
    model.SetView(this);

    canvas.Font = Font;
    PaintBackground(canvas);
    model.Paint(canvas);
    // Unlike Paint, the export draws the marker whether or not the grid is shown.
    PaintOriginMarker(canvas);
    canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle({0, 0, Width - 1, Height - 1});

    model.SetView(shown);
    OrgX = orgX;
    OrgY = orgY;
    Width = width;
    Height = height;
}

} // namespace quelmo
