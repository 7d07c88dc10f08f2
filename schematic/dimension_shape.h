#pragma once

#include "schematic/shape.h"

#include <array>
#include <string>
#include <vector>

namespace quelmo {

// A dimension between (X1, Y1) and (X2, Y2): aligned ("a"), horizontal ("h"), vertical ("v")
// or a radius ("r"). Its text is Val, or the measured value in DimFormat; a leading "-" puts the
// text outside before the first point, a "+" outside after the second.
class TCadDim : public TCadShape {
public:
    TCadDim();
    char DimKind = 'a';
    double DimOffset = 10; // world
    std::string DimFormat = "%f";
    double TextExtent = 0; // width of the last drawn text plus 8 pixels, world

    std::unique_ptr<TCadShape> CreateNew() const override;
    // The drawn lines, arrows and text.
    TWorldBounds GetBounds() const override;
    bool CrossesRect(const TRect& r) const override;
    void Draw(TCanvas& canvas) override;
    // 1 and 2 on fixed 8 × 8 pixel squares at the two points.
    int HandleAt(TPoint p) const override;
    void Assign(const TCadShape& source) override;

    double MeasuredValue() const;
    // The text as shown, without its placing sign.
    std::string ShownText() const;

protected:
    bool CanTurn() const override { return false; }

private:
    struct Geometry {
        std::vector<std::array<TPoint, 2>> Lines;
        std::vector<std::array<TPoint, 3>> Arrows;
        TPoint TextAt;
        TTextAlign Align;
        int Escapement = 0;
    };
    // The drawing in screen pixels for a text of the given width.
    Geometry Layout(int textWidth) const;
    // The sign that places the text: '-', '+' or 0.
    char Placement() const;
};

} // namespace quelmo
