#pragma once

#include "schematic/shape.h"
#include "schematic/view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelmo {

class TShapeRegistry;
struct TShapeCounter;

enum class TLinkSlot { Parent, KUE, GEW };
enum class TArrowKey { Left, Up, Right, Down };
// Which link of a shape a connector is put into.
enum class TSplitKind {
    Follower = 1,
    SecondLink = 2,
    Water = 3,        // third link as water assignment
    TankOverflow = 4, // third link as tank overflow
    RainGauge = 5
};

// The shapes of one drawing in painting order with the settings that belong to the drawing.
// Index 0 holds the root settlement area, which is never selected; the selected shapes form
// one block at the end of the list, and every operation keeps it so. Operations that work on
// the selection walk from the last shape back to the first unselected one.
class TCadModel {
public:
    // kinds: the prototypes that creation by code uses; nullptr creates nothing.
    explicit TCadModel(const TShapeRegistry* kinds = nullptr);
    virtual ~TCadModel();
    TCadModel(const TCadModel&) = delete;
    TCadModel& operator=(const TCadModel&) = delete;

    std::string Name;
    TFont Font; // default font of new shapes: Arial 8 black
    bool AutoOeffnen = false;
    bool AmRaster = false;
    // Shows a refused link or a shape that could not be made; the window beeps and shows it.
    // Without a handler the texts collect in Messages().
    std::function<void(const std::string&)> OnMessage;
    const std::vector<std::string>& Messages() const { return messages_; }
    void ClearMessages() { messages_.clear(); }

    // The view that shows the drawing, or the drawing's own settings while none does.
    TCadView& View() const { return view_ ? *view_ : *settings_; }
    TCadView* AttachedView() const { return view_; }
    void SetView(TCadView* view) { view_ = view; }
    // View settings kept with the drawing; never shown.
    TCadView& Settings() { return *settings_; }
    const TShapeRegistry* Kinds() const { return kinds_; }

    TCadShape* Root() const { return shapes_.empty() ? nullptr : shapes_.front().get(); }
    const std::vector<std::unique_ptr<TCadShape>>& Shapes() const { return shapes_; }
    int IndexOf(const TCadShape* shape) const; // -1 when not in the drawing

    // Takes ownership; the first shape added becomes the root. The shape goes on top of the
    // unselected shapes, directly below the selection block.
    TCadShape* Add(std::unique_ptr<TCadShape> shape);
    // A shape of the kind (code or class name) named name with its world corner X1, Y1 exactly
    // at (x1, y1) and X2, Y2 at the kind's default size; nullptr and a message when the kind is
    // unknown. Files and code create shapes this way.
    virtual TCadShape* CreateShape(std::string_view code, std::string name, double x1, double y1);
    // Mouse placement: the corner at a screen point of the view.
    TCadShape* CreateShapeAtScreen(std::string_view code, std::string name, int sx, int sy);
    // Unlinks the shape from every other shape, then frees it with its element.
    virtual void DeleteShape(TCadShape* shape);
    void Delete(TCadShape* shape) { DeleteShape(shape); }
    virtual void DeleteSelection();
    void Clear();
    TCadShape* FindByName(std::string_view name) const;
    TCadShape* Find(std::string_view name) const { return FindByName(name); }

    // Moves the shape to the end of the list and marks it; nothing for the root.
    void Select(TCadShape* shape);
    // Unmarks the shape and puts it directly below the remaining selection, above the root.
    void Deselect(TCadShape* shape);
    void ToggleSelect(TCadShape* shape);
    void SelectAll();
    void DeselectAll();
    bool AnySelected() const;
    // The selection block from the last shape back.
    std::vector<TCadShape*> Selection() const;

    // Bounds of the visible shapes, or of the visible selected ones.
    TWorldBounds Extents(bool selectedOnly) const;

    void MoveSelection(int dx, int dy);
    void MoveSelectionWithUpstream(int dx, int dy);
    void MirrorSelectionH();
    void MirrorSelectionV();
    void RotateSelection();
    void SetSelectionDirection(int d);
    // The selected shapes go just above the root, in their order, deselected.
    void SendSelectionToBack();
    // Grows or shrinks the selected graphics by the zoom taken as a length in world units.
    void ResizeSelection(TArrowKey key, bool grow);

    // May s get t as follower, or as second or third link?
    static bool AllowFollower(const TCadShape* t, const TCadShape* s);
    static bool AllowOverflow(const TCadShape* t, const TCadShape* s);
    // Links every selected shape (or, without all, the last one) to t where the kind rules
    // allow; a link to the shape itself or to one of its upstream shapes is refused with a
    // message.
    void LinkFollower(TCadShape* t);
    void LinkKUE(TCadShape* t, bool all);
    void LinkBUE(TCadShape* t, bool all);
    void LinkWater(TCadShape* t, bool all);
    void LinkRainGauge(TCadShape* t, bool all);
    // Links s to t in one slot after the same self and loop checks, for links read from files.
    bool RestoreLink(TCadShape* s, TLinkSlot slot, TCadShape* t);
    void ReleaseFollowers();
    void ReleaseInflows();
    void ReleaseKUE();
    void ReleaseGEW();
    void ReleaseAll();
    // Puts a connector (a point for a point) into the link of each selected shape.
    virtual void SplitLinks(TSplitKind kind);
    // The inserted shape, selected, or nullptr when the link is not set.
    TCadShape* SplitLink(TCadShape* s, TSplitKind kind);

    void HideHydrological();
    void HideGraphics();
    // Hides components that lack a link of a kind the view shows.
    void HideUnconnected();
    void HideSelectionWithUpstream();
    void ShowAll();

    // Brings the shape's X1, Y1 corner to the middle of the view unless it is in view.
    void ScrollToShape(TCadShape* shape);
    void CountSelection(TShapeCounter& counter) const;
    void Paint(TCanvas& canvas);

    // The topmost shape hit by a click rectangle (the click point ± 2 pixels); hidden shapes
    // count.
    TCadShape* ShapeAt(const TRect& r) const;
    // Selects the visible shapes the rectangle encloses, or also those it crosses or overlaps.
    void SelectWindow(const TRect& r);
    void SelectCrossing(const TRect& r);

    // A fresh internal clipboard drawing "Zwischenablage" holding copies of the selected shapes
    // with their element parameters and the links among them.
    std::unique_ptr<TCadModel> CopySelection() const;
    // Adds copies of the clipboard's shapes at their coordinates, renamed where the name is
    // taken, selected along with the previous selection.
    void PasteFrom(const TCadModel& clipboard);

protected:
    // An empty drawing of the same kind for the clipboard.
    virtual std::unique_ptr<TCadModel> NewClipboard() const;
    void ShowMessage(const std::string& text);
    // name + "." + n for the smallest n >= 1 that no shape carries.
    virtual std::string FreeName(const std::string& name) const;
    // The name a pasted copy of a shape named name gets: the name itself while it is free.
    virtual std::string PasteName(const std::string& name) const;

private:
    enum class LinkKind { Follower, KUE, BUE };
    void LinkChecked(TCadShape* s, TCadShape* t, LinkKind kind);
    void Hide(TCadShape* shape);
    void SelectWhere(const TRect& r, bool crossing);

    const TShapeRegistry* kinds_;
    std::vector<std::unique_ptr<TCadShape>> shapes_;
    std::unique_ptr<TCadView> settings_;
    TCadView* view_ = nullptr;
    std::vector<std::string> messages_;
};

} // namespace quelmo
