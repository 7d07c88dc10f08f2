#pragma once

#include "schematic/canvas.h"
#include "schematic/view.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TElement;
class TCadModel;

// Why a link was refused: to the shape itself, or to a shape upstream of it (a loop).
enum class LinkRefusal { None, Self, Loop };

struct TWorldSize {
    double Width = 0;
    double Height = 0;
};

// Kind families by kind code, for the link rules and the drawing of links.
bool IsCatchmentCode(std::string_view code);        // KEZ and its kinds
bool IsStorageStructureCode(std::string_view code); // EBW and its kinds
bool IsInfiltrationCode(std::string_view code);     // VFL, VBE, VMU, VRI, VSC
bool IsFlowchartCode(std::string_view code);        // REC, RRE, CIR, YON, RAU, DOT
bool IsArcCode(std::string_view code);              // Arc, Cho, PIE

// A shape of the schematic: its identity, its simulation element, its three outgoing links and
// the list of shapes that link to it, its world box and drawing attributes, and how it draws,
// moves and is hit. The kinds override what differs; a shape made with this class directly
// draws only its label, links and ports.
class TCadShape {
public:
    // kindCode is the class name without "TCad", at most three characters ("RUB", "LIN", ...).
    // Hydrological shapes flow to the left and show their name above.
    TCadShape(std::string kindCode, bool hydrological);
    virtual ~TCadShape();
    TCadShape(const TCadShape&) = delete;
    TCadShape& operator=(const TCadShape&) = delete;

    std::string Name;
    TCadModel* Model = nullptr; // not owned
    bool Visited = false;       // transient mark of the network summary pass
    bool RunMark = false;       // transient mark of the processing-order walk

    // World units, y upwards: two opposite corners of a box, or the two ends of a line.
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    TFont Font;
    TPen Pen;     // width 1, inside frame
    TBrush Brush; // clear
    bool Solid = false;
    bool Selected = false; // changed through the drawing's selection only
    bool HGespiegelt = false;
    bool VGespiegelt = false;
    bool Moved = false; // transient mark of moving with the upstream shapes
    bool Visible = true;
    bool LinkArrow = true; // link lines from this shape carry an arrowhead
    int Ausrichtung = 6;   // flow direction on the clock face: 3, 6, 9 or 12
    int TextPos = 0;       // label: 0 none, 3 right, 6 below, 9 left, 12 above
    std::string Val;
    std::string Alignment = "LTA_00000000"; // first letter L, R or C anchors a text
    std::string Format = "%s";

    const std::string& KindCode() const { return kindCode_; }
    bool IsHydrological() const { return hydrological_; }

    TElement* Element() const { return element_.get(); }
    void SetElement(std::unique_ptr<TElement> element);

    TCadShape* Parent() const { return parent_; }
    TCadShape* KUE() const { return kue_; }
    TCadShape* GEW() const { return gew_; }
    // Shapes that name this one in any link slot, once per slot; not owned.
    const std::vector<TCadShape*>& LinkedFrom() const { return linkedFrom_; }

    // The raw link operations keep the linked-from lists; a link to the shape itself is
    // ignored. They do not look for loops: CheckLinkTo does, for the drawing's linking and for
    // links read from files.
    void SetParent(TCadShape* target);
    void SetKUE(TCadShape* target);
    void SetGEW(TCadShape* target);
    void ClearKUE();
    void ClearGEW();
    // Upstream shapes that follow this one get the root (hydrological) or no follower.
    void ReleaseUpstream();
    // Unlinks the shape from everything; used before it is deleted.
    void DisconnectAll();
    // t when t is this shape or lies upstream of it through any link kind, else nullptr.
    // Terminates on cyclic networks.
    TCadShape* FindUpstream(const TCadShape* target);
    // Whether this shape may link to target in any slot.
    LinkRefusal CheckLinkTo(const TCadShape* target);

    // A new shape of the same kind with the kind's defaults.
    virtual std::unique_ptr<TCadShape> CreateNew() const;
    // The size a new shape of the kind gets, from X1, Y1.
    virtual TWorldSize DefaultSize() const { return {}; }
    // Puts a new shape's X1, Y1 at the point, X2, Y2 at its default size from there.
    virtual void PlaceAt(double x1, double y1);
    virtual TWorldBounds GetBounds() const;
    // Screen rectangles with Left < Right and Top < Bottom.
    virtual bool CrossesRect(const TRect& r) const;
    virtual bool OverlapsRect(const TRect& r) const;
    // Moves by a pixel delta together with every upstream shape that is neither selected nor
    // already moved; the caller clears Moved afterwards.
    void MoveWithUpstream(int dx, int dy);
    virtual void MoveBy(int dx, int dy);
    virtual void Rotate();
    // Screen points where links attach; none for a direction other than 3, 6, 9, 12.
    virtual std::optional<TPoint> InletPoint() const;
    virtual std::optional<TPoint> OutletPoint() const;
    virtual std::optional<TPoint> KUEPoint() const;
    virtual std::optional<TPoint> BUEPoint() const;
    // The drawing has set the canvas's pen, brush and font colour.
    virtual void Draw(TCanvas& canvas);
    virtual void DrawBody(const TRect& r, TCanvas& canvas);
    virtual void DrawHandles(TCanvas& canvas, const TRect& r);
    virtual void DrawText(const TRect& r, TCanvas& canvas);
    // Code of the handle under the screen point, -1 when none.
    virtual int HandleAt(TPoint p) const;
    // Copies the look and place of another shape of the same kind; clears the second and third
    // link and leaves the follower, the name and the selection alone.
    virtual void Assign(const TCadShape& source);

    // Keeps X1, Y1 and turns the box when the direction changes between horizontal and
    // vertical. Shapes that cannot be turned keep their box.
    void SetDirection(int d);
    // The direction with the mirror flags applied.
    int EffectiveDirection() const;
    double Width() const;
    double Height() const;
    double CenterX() const { return X1 + (X2 - X1) / 2; }
    double CenterY() const { return Y1 + (Y2 - Y1) / 2; }
    void DrawLabel(const TRect& r, TCanvas& canvas);

    // The view of the shape's drawing, or a default view for a shape outside a drawing.
    const TCadView& View() const;
    int ScreenX(double x) const { return View().ToScreenX(x); }
    int ScreenY(double y) const { return View().ToScreenY(y); }
    double WorldX(int sx) const { return View().ToWorldX(sx); }
    double WorldY(int sy) const { return View().ToWorldY(sy); }
    TRect ScreenRect() const { return View().ShapeRect(*this); }

protected:
    // False for kinds that ignore Rotate and SetDirection.
    virtual bool CanTurn() const { return true; }
    // The kind's font size scaled by the zoom.
    TFont ZoomedFont() const;
    // Side of a handle square, round(8 × zoom) pixels.
    int HandleSide() const;
    void DrawHandle(TCanvas& canvas, TPoint at) const;
    bool HandleHolds(TPoint handle, TPoint p) const;
    void DrawLinks(TCanvas& canvas) const;
    void DrawLinkLine(TCanvas& canvas, std::optional<TPoint> from, std::optional<TPoint> to) const;
    void DrawPortCircle(TCanvas& canvas, std::optional<TPoint> at) const;
    void DrawFlowArrow(TCanvas& canvas, const TRect& r) const;
    // The screen point of a world point.
    TPoint ToScreen(double x, double y) const { return {ScreenX(x), ScreenY(y)}; }
    // The screen point of a world point of the box after the mirror flags: HGespiegelt mirrors
    // x, VGespiegelt y across the box's middle.
    TPoint MirroredToScreen(double x, double y) const;

private:
    enum class Attach { Inlet, Outlet, KUE, BUE };
    std::optional<TPoint> BoxAttachPoint(Attach which) const;
    void Relink(TCadShape*& slot, TCadShape* target);
    void RemoveFromList(TCadShape* target);

    std::string kindCode_;
    bool hydrological_;
    std::unique_ptr<TElement> element_;
    TCadShape* parent_ = nullptr;
    TCadShape* kue_ = nullptr;
    TCadShape* gew_ = nullptr;
    std::vector<TCadShape*> linkedFrom_;
};

} // namespace quelmo
