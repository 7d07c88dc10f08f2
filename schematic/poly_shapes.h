#pragma once

#include "schematic/shape.h"

#include <cstddef>
#include <vector>

namespace quelmo {

// One vertex, world units.
struct TPolyPoint {
    double X = 0;
    double Y = 0;
};

// An open polyline through its vertices; X1 to Y2 play no part.
class TCadPOL : public TCadShape {
public:
    TCadPOL();
    std::vector<TPolyPoint> Points;

    std::unique_ptr<TCadShape> CreateNew() const override;
    // Over the vertices; an empty polyline keeps the start values 9999999 / -9999999.
    TWorldBounds GetBounds() const override;
    bool CrossesRect(const TRect& r) const override;
    // Against the vertices' bounds, as the stored box is unused.
    bool OverlapsRect(const TRect& r) const override;
    void MoveBy(int dx, int dy) override;
    // The figure, the label and, when selected, a handle at every vertex.
    void Draw(TCanvas& canvas) override;
    // Index of the first vertex whose handle holds the point.
    int HandleAt(TPoint p) const override;
    void Assign(const TCadShape& source) override;
    // Puts the world point between the first pair of consecutive vertices whose box holds it
    // and whose segment passes within 6 world units (a vertical segment by horizontal
    // distance, as its slope is undefined), else after the last vertex; returns its index.
    std::size_t InsertVertex(TPolyPoint p);

protected:
    explicit TCadPOL(std::string kindCode);
    virtual bool Closed() const { return false; }
};

// A closed polygon, filled silver.
class TCadPOG : public TCadPOL {
public:
    TCadPOG();
    std::unique_ptr<TCadShape> CreateNew() const override;

protected:
    bool Closed() const override { return true; }
};

} // namespace quelmo
