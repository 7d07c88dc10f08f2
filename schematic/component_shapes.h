#pragma once

#include "schematic/shape.h"

namespace quelmo {

// A shape bound to a simulation element: it flows to the left, shows its name above, and draws
// port circles and a flow arrow once it is wider than 13 world units.
class TCadM3Shape : public TCadShape {
protected:
    TCadM3Shape(std::string kindCode, TColor color);
    // A box with an end box at either end of the flow axis and ports at both overflows.
    void DrawStorageBody(const TRect& r, TCanvas& canvas);
};

// A storage structure.
class TCadEBW : public TCadM3Shape {
protected:
    using TCadM3Shape::TCadM3Shape;
};

// A combined sewer overflow: a crossed box whose overflow leaves from the middle of a side.
class TCadRU : public TCadEBW {
public:
    TCadRU();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 50}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;
    std::optional<TPoint> KUEPoint() const override;
};

// An overflow tank or storage sewer.
class TCadRUB : public TCadEBW {
public:
    TCadRUB();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {70, 50}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;

protected:
    TCadRUB(std::string kindCode, TColor color);
};

// A stormwater clarifier tank.
class TCadRKB : public TCadRUB {
public:
    TCadRKB();
    std::unique_ptr<TCadShape> CreateNew() const override;
};

// An infiltration facility: a box with the pictogram of its kind.
class TCadVERSICKERUNG : public TCadEBW {
public:
    int PictogramIndex = 0; // toolbar picture of the kind
    TWorldSize DefaultSize() const override { return {50, 50}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;

protected:
    TCadVERSICKERUNG(std::string kindCode, int pictogramIndex);
};

class TCadVFL : public TCadVERSICKERUNG {
public:
    TCadVFL() : TCadVERSICKERUNG("VFL", 70) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadVBE : public TCadVERSICKERUNG {
public:
    TCadVBE() : TCadVERSICKERUNG("VBE", 71) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadVMU : public TCadVERSICKERUNG {
public:
    TCadVMU() : TCadVERSICKERUNG("VMU", 72) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadVRI : public TCadVERSICKERUNG {
public:
    TCadVRI() : TCadVERSICKERUNG("VRI", 73) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadVSC : public TCadVERSICKERUNG {
public:
    TCadVSC() : TCadVERSICKERUNG("VSC", 74) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};

// A site-specific measure, drawn as a storage structure.
class TCadOMA : public TCadM3Shape {
public:
    TCadOMA();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {70, 50}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;
};

// A discharge point: a blue-framed box with the two banks of the river.
class TCadEST : public TCadM3Shape {
public:
    TCadEST();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 20}; }
    void DrawBody(const TRect& r, TCanvas& canvas) override;
};

// A catchment: a filled triangle pointing to its outlet, hit only inside the triangle.
class TCadKEZ : public TCadM3Shape {
public:
    TWorldSize DefaultSize() const override { return {50, 50}; }
    bool OverlapsRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;

protected:
    using TCadM3Shape::TCadM3Shape;

private:
    // Apex and base corners on the screen; false for a direction other than 3, 6, 9, 12.
    bool Triangle(TPoint& apex, TPoint& base1, TPoint& base2) const;
};

class TCadKEM : public TCadKEZ {
public:
    TCadKEM() : TCadKEZ("KEM", clYellow) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadKES : public TCadKEZ {
public:
    TCadKES() : TCadKEZ("KES", clRed) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadKER : public TCadKEZ {
public:
    TCadKER() : TCadKEZ("KER", clSkyBlue) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadAEO : public TCadKEZ {
public:
    TCadAEO() : TCadKEZ("AEO", clGreen) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};
class TCadAEK : public TCadKEZ {
public:
    TCadAEK() : TCadKEZ("AEK", clAqua) {}
    std::unique_ptr<TCadShape> CreateNew() const override;
};

// A rain gauge: a box with the rain picture. It draws no links; its catchments draw them.
class TCadREG : public TCadM3Shape {
public:
    TCadREG();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 50}; }
    void Draw(TCanvas& canvas) override;
};

// A component drawn as an ellipse and hit inside the circle of its screen half-width.
class TCadM3Ellipse : public TCadM3Shape {
public:
    bool OverlapsRect(const TRect& r) const override;
    void DrawBody(const TRect& r, TCanvas& canvas) override;

protected:
    using TCadM3Shape::TCadM3Shape;
};

// A connector: a small circle that links attach to at its centre.
class TCadCON : public TCadM3Ellipse {
public:
    TCadCON();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {12, 12}; }
    std::optional<TPoint> InletPoint() const override { return Centre(); }
    std::optional<TPoint> OutletPoint() const override { return Centre(); }
    std::optional<TPoint> KUEPoint() const override { return Centre(); }

private:
    TPoint Centre() const { return ToScreen(CenterX(), CenterY()); }
};

// A treatment plant.
class TCadKLG : public TCadM3Ellipse {
public:
    TCadKLG();
    std::unique_ptr<TCadShape> CreateNew() const override;
    TWorldSize DefaultSize() const override { return {50, 50}; }
};

// The settlement area at the root of every drawing; never drawn.
class TCadNET : public TCadM3Shape {
public:
    TCadNET();
    std::unique_ptr<TCadShape> CreateNew() const override;
    void Draw(TCanvas&) override {}
};

} // namespace quelmo
