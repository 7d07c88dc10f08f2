#pragma once

#include "schematic/shape.h"

namespace quelmo {

// A rectangle with its text wrapped inside; the base of the box kinds, which share its four
// handles and its inner text.
class TCadREC : public TCadShape {
public:
    TCadREC();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 50}; }
    bool CrossesRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    // Squares at the middles of the four sides.
    void DrawHandles(TCanvas& canvas, const TRect& r) override;
    // Val cut into lines that fit the box, centred in it.
    void DrawText(const TRect& r, TCanvas& canvas) override;
    // 12 on the lower edge (moves Y1), 6 on the upper (Y2), 9 left (X1), 3 right (X2).
    int HandleAt(TPoint p) const override;

protected:
    explicit TCadREC(std::string kindCode);
};

// A rectangle with rounded corners.
class TCadRRE : public TCadREC {
public:
    TCadRRE();
    double CornerWidth = 15; // world
    double CornerHeight = 15;
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    void Assign(const TCadShape& source) override;
};

// A rhombus through the middles of the box's sides.
class TCadRAU : public TCadREC {
public:
    TCadRAU();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {}; }
    bool CrossesRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
};

// A yes/no decision box of a flowchart: entered from above, left by "ja" (the follower) and
// "nein" (the second link) on the lower edge.
class TCadYON : public TCadREC {
public:
    TCadYON();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    std::optional<TPoint> InletPoint() const override;
    std::optional<TPoint> OutletPoint() const override;
    std::optional<TPoint> KUEPoint() const override;

private:
    // The exits a quarter of the width left and right of the middle; mirrored they swap.
    TPoint ExitPoint(bool yes) const;
};

// An ellipse inscribed in the box.
class TCadCIR : public TCadREC {
public:
    TCadCIR();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {}; }
    bool CrossesRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;
};

// A picture from the file named by Val, in a dash-dot frame; the built-in picture "Bild1" when
// Val is empty or the file cannot be read.
class TCadBMP : public TCadREC {
public:
    TCadBMP();
    bool Stretch = true;
    bool Centered = false;
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {}; }
    void DrawText(const TRect& r, TCanvas& canvas) override;
};

} // namespace quelmo
