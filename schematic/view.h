#pragma once

#include "schematic/canvas.h"

#include <functional>

namespace quelmo {

class TCadModel;
class TCadShape;

// World bounds, y upwards. The empty bounds keep the start values 9999999 / -9999999.
struct TWorldBounds {
    double MinX = 9999999;
    double MinY = 9999999;
    double MaxX = -9999999;
    double MaxY = -9999999;

    bool IsEmpty() const { return MinX > MaxX || MinY > MaxY; }
    void Include(double x, double y);
    void Include(const TWorldBounds& b);
};

// The part of the drawing that an exported picture shows and its size in pixels.
struct TExportFrame {
    double OrgX = 0;
    double OrgY = 0;
    int Width = 0;
    int Height = 0;
};

// How a drawing is shown: the world point at the lower-left corner, the zoom, the size of the
// surface, the grid, which kinds of links are drawn and the pen of selected shapes. It maps
// world to screen coordinates for every shape of the drawings it shows, and paints a drawing
// with its background onto any canvas. The window only forwards its size and paint requests.
class TCadView {
public:
    TCadView();

    TPen SelPen; // dotted red

    // Direct writes store without checks and without OnChange; the setters below check.
    double OrgX = -10;
    double OrgY = -10;
    double Zoom = 0.9; // pixels per world unit
    double GridMajor = 100;
    double GridMinor = 20;
    TColor GridColor = clSilver;
    bool ShowGEW = false;
    bool ShowKUE = true;
    bool ShowParent = true;
    bool ShowGrid = true;
    bool ShowBUE = true;
    bool ShowREG = true;

    int Width = 200; // surface, pixels
    int Height = 100;
    TColor Color = clWhite;
    TFont Font;

    // Called after a setter changed what is shown; the window repaints.
    std::function<void()> OnChange;

    int ToScreenX(double x) const;
    int ToScreenY(double y) const;
    double ToWorldX(int sx) const;
    double ToWorldY(int sy) const;
    // The shape's normalised bounds on the screen: Top is the lower edge, Bottom the upper.
    TRect ShapeRect(const TCadShape& shape) const;

    void SetOrigin(double x, double y);
    // Ignored for z <= 1e-17 and z >= 1e6.
    void SetZoom(double z);
    void SetOriginAndZoom(double x, double y, double z);
    // Spacings outside [0, 1e7) are ignored; the other spacing follows so minor <= major.
    void SetGridMajor(double g);
    void SetGridMinor(double g);
    void SetGridColor(TColor c);
    // Origin, zoom, grid and the show switches; not the selection pen or the size.
    void CopySettingsFrom(const TCadView& other);

    // Zooms so the drawing's extents fill 90 % of the surface and centres them.
    void ZoomToExtents(const TCadModel& model, bool selectedOnly);

    // Background, grid, drawing and, with the grid shown, the origin marker.
    void Paint(TCanvas& canvas, TCadModel* model);
    void PaintBackground(TCanvas& canvas) const;
    void PaintOriginMarker(TCanvas& canvas) const;

    // The extents with a margin of 50 world units on every side, at the current zoom. An empty
    // drawing gives the margin around the world origin.
    TExportFrame ExportFrame(const TCadModel& model, bool selectedOnly) const;
    // Paints the frame's part of the drawing through this view: background, grid when shown,
    // drawing, origin marker and a black frame; origin and size are restored afterwards.
    void PaintExport(TCanvas& canvas, TCadModel& model, const TExportFrame& frame);

private:
    void Changed();
};

} // namespace quelmo
