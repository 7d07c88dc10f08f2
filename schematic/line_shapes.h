#pragma once

#include "schematic/shape.h"

namespace quelmo {

// A straight line from (X1, Y1) to (X2, Y2), with its text turned along it.
class TCadLIN : public TCadShape {
public:
    TCadLIN();
    std::unique_ptr<TCadShape> CreateNew() const override;
    bool CrossesRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    void DrawHandles(TCanvas& canvas, const TRect& r) override;
    void DrawText(const TRect& r, TCanvas& canvas) override;
    // 1 at (X1, Y1), 2 at (X2, Y2).
    int HandleAt(TPoint p) const override;

protected:
    explicit TCadLIN(std::string kindCode);
    bool CanTurn() const override { return false; }
};

// The part of the ellipse inscribed in the box that runs counter-clockwise on the screen from
// the ray through (StartX, StartY) to the ray through (EndX, EndY).
class TCadArc : public TCadLIN {
public:
    TCadArc();
    double StartX = 0; // world
    double StartY = 0;
    double EndX = 0;
    double EndY = 0;

    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 50}; }
    // The radial points start at (X2, Y1) and end at (X2, Y2).
    void PlaceAt(double x1, double y1) override;
    bool CrossesRect(const TRect& r) const override;
    // The radial points move with the box, so the figure keeps its shape.
    void MoveBy(int dx, int dy) override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    void DrawText(const TRect& r, TCanvas& canvas) override;
    void Assign(const TCadShape& source) override;

protected:
    explicit TCadArc(std::string kindCode);
    virtual void DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end);
    // Where the rays from the centre through the radial points meet the ellipse, in world
    // coordinates; false for a degenerate figure.
    bool RayPoints(double& sx, double& sy, double& ex, double& ey) const;
};

// An arc closed by the straight line between its ends.
class TCadChord : public TCadArc {
public:
    TCadChord();
    std::unique_ptr<TCadShape> CreateNew() const override;
    bool CrossesRect(const TRect& r) const override;

protected:
    void DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end) override;
};

// An arc closed by the two radii to its ends.
class TCadPIE : public TCadArc {
public:
    TCadPIE();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {100, 100}; }
    // The radial points start at (X1, Y1 + 50) and end at (X1 + 50, Y2).
    void PlaceAt(double x1, double y1) override;
    bool CrossesRect(const TRect& r) const override;

protected:
    void DrawFigure(TCanvas& canvas, const TRect& r, TPoint start, TPoint end) override;
};

} // namespace quelmo
