#pragma once

#include "schematic/shape.h"

namespace quelmo {

// A point symbol chosen by Val: "+", "o", "x" or "*"; links attach at its centre.
class TCadDOT : public TCadShape {
public:
    TCadDOT();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {12, 12}; }
    // The point must lie inside the query rectangle.
    bool CrossesRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    std::optional<TPoint> InletPoint() const override { return Centre(); }
    std::optional<TPoint> OutletPoint() const override { return Centre(); }
    std::optional<TPoint> KUEPoint() const override { return Centre(); }

private:
    TPoint Centre() const { return ToScreen(CenterX(), CenterY()); }
};

} // namespace quelmo
