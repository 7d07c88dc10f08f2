/*
 * Holds a drawing's shapes in one owned vector whose order is both the paint order and the
 * selection layout. Index 0 is never selected, and the selected shapes are kept together as the
 * tail, so AnySelected, Selection and Extents read the tail instead of scanning. Add, Select,
 * Deselect and SendSelectionToBack move shapes to keep that order, and any new code that reorders
 * shapes_ must keep it too. Link commands take the selection as sources and one target, check
 * CheckLinkTo and the kind rules, then set the follower, KUE or GEW slot. Hit testing, rectangle
 * selection, hiding, scrolling and the clipboard all build on this order.
 */
#include "schematic/drawing.h"

#include "core/element.h"
#include "schematic/cross_eval.h"
#include "schematic/shape_counter.h"
#include "schematic/shape_registry.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace quelmo {

namespace {

// The texts the drawing shows.
std::string SelfLinkMessage(const TCadShape& s) {
    return "Element " + s.Name + " kann nicht mit sich selbst verbunden werden.";
}
std::string LoopLinkMessage(const TCadShape& s, const TCadShape& t) {
    return "Element " + s.Name + " kann nicht mit eigenem Vorgänger Element " + t.Name +
           " verbunden werden.";
}
std::string UnknownKindMessage(const std::string& name, std::string_view code) {
    return "\t" + name + ": unbekannte Figurenart \"" + std::string(code) + "\" übersprungen";
}
constexpr const char* kClipboardName = "Zwischenablage";
constexpr const char* kNavigatorFrameName = "Ausschnitt";

bool CodeIn(const TCadShape* s, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), s->KindCode()) != codes.end();
}

// t is the target and s the shape to link. The target's kind chooses which source kinds it
// accepts, checked from the top down, and a target kind matched by no branch accepts none.
// Flowchart targets accept only flowchart shapes, and a NET target accepts any hydrological shape.
bool FollowerKindRule(const TCadShape* t, const TCadShape* s) {
    const std::string& tc = t->KindCode();
    if (tc == "EST")
        return CodeIn(s, {"KLG", "KER", "OMA", "CON", "RKB", "EST", "AEO"});
    if (IsInfiltrationCode(tc))
        return s->KindCode() == "AEK";
    if (tc == "KER")
        return CodeIn(s, {"KLG", "KER", "OMA", "CON", "RKB", "AEO"});
    if (tc == "RKB")
        return CodeIn(s, {"KER", "OMA", "CON", "RKB"});
    if (tc == "OMA")
        return CodeIn(s, {"KEM", "KER", "KES", "OMA", "RU", "RKB", "RUB", "CON", "AEO", "KLG"});
    if (CodeIn(t, {"RU", "RUB", "KLG", "KES", "KEM"}))
        return CodeIn(s, {"KEM", "KER", "KES", "OMA", "RU", "RKB", "RUB", "CON", "AEO"});
    if (IsFlowchartCode(tc))
        return IsFlowchartCode(s->KindCode());
    if (tc == "NET")
        return s->IsHydrological();
    return false;
}

// Overflow links work the same way: the listed structure kinds accept the listed sources, a
// flowchart target accepts only a YON shape, and anything else accepts nothing.
bool OverflowKindRule(const TCadShape* t, const TCadShape* s) {
    if (CodeIn(t, {"KEM", "KER", "KES", "OMA", "RU", "RKB", "RUB", "EST", "KLG", "CON"}))
        return CodeIn(s, {"RUB", "RKB", "OMA", "RU", "EST"});
    if (!IsFlowchartCode(t->KindCode()))
        return false;
    return s->KindCode() == "YON";
}

// A connector passes the rule of its follower on, and a connector as s passes only when every
// shape upstream of it does. Both walks keep visited sets, so looped connectors end them.
bool AllowThroughConnectors(const TCadShape* t, const TCadShape* s,
                            bool (*rule)(const TCadShape*, const TCadShape*)) {
    std::unordered_set<const TCadShape*> seen;
    // Moves t up to the first non-connector on the follower chain; meeting the same connector
    // twice means a loop, and the link is refused.
    while (t && t->KindCode() == "CON") {
        if (!seen.insert(t).second)
            return false;
        t = t->Parent();
    }
    // A connector chain that ends without a parent, or a missing source, refuses the link.
    if (!t || !s)
        return false;
    seen.clear();
    std::vector<const TCadShape*> todo{s};
    while (!todo.empty()) {
        const TCadShape* x = todo.back();
        todo.pop_back();
        // A connector source must pass the rule itself, then every shape linked into it is checked
        // against the same t. Example: with an OMA target and a CON source, the CON passes, and
        // every shape upstream of it must pass too.
        if (!rule(t, x))
            return false;
        // seen guards only the expansion: a shape reached twice is checked twice, but a
        // connector's inflows are pushed once.
        if (x->KindCode() == "CON" && seen.insert(x).second)
            todo.insert(todo.end(), x->LinkedFrom().begin(), x->LinkedFrom().end());
    }
    return true;
}

} // namespace

TCadModel::TCadModel(const TShapeRegistry* kinds)
    : kinds_(kinds), settings_(std::make_unique<TCadView>()) {}

TCadModel::~TCadModel() {
    Clear();
}

void TCadModel::ShowMessage(const std::string& text) {
    // Without a handler, texts queue in messages_ instead of being dropped.
    if (OnMessage)
        OnMessage(text);
    else
        messages_.push_back(text);
}

int TCadModel::IndexOf(const TCadShape* shape) const {
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].get() == shape)
            return int(i);
    return -1;
}

// ---- creation and removal

TCadShape* TCadModel::Add(std::unique_ptr<TCadShape> shape) {
    // Unselected shapes go just before the selected tail, never before index 1; in an empty
    // drawing the first shape lands at index 0. Example: [R, A, B*] plus an unselected C gives [R,
    // A, C, B*].
    shape->Model = this;
    std::size_t at = shapes_.size();
    if (!shape->Selected)
        while (at > 1 && shapes_[at - 1]->Selected)
            --at;
    return shapes_.insert(shapes_.begin() + std::ptrdiff_t(at), std::move(shape))->get();
}

TCadShape* TCadModel::CreateShape(std::string_view code, std::string name, double x1, double y1) {
    // A drawing built without a registry creates nothing; that case and an unknown code both
    // report UnknownKindMessage and return nullptr.
    std::unique_ptr<TCadShape> shape = kinds_ ? kinds_->Create(code) : nullptr;
    if (!shape) {
        ShowMessage(UnknownKindMessage(name, code));
        return nullptr;
    }
    shape->Name = std::move(name);
    // Model is set before PlaceAt, so PlaceAt already runs with this drawing as the shape's Model.
    shape->Model = this;
    shape->PlaceAt(x1, y1);
    return Add(std::move(shape));
}

TCadShape* TCadModel::CreateShapeAtScreen(std::string_view code, std::string name, int sx, int sy) {
    return CreateShape(code, std::move(name), View().ToWorldX(sx), View().ToWorldY(sy));
}

void TCadModel::DeleteShape(TCadShape* shape) {
    const int i = IndexOf(shape);
    // Shapes that are not in this drawing are ignored.
    if (i < 0)
        return;
    shape->DisconnectAll();
    // DisconnectAll gives the deleted shape the root as follower; drop that link too.
    shape->SetParent(nullptr);
    // The vector owns the shape, so erasing it destroys the shape.
    shapes_.erase(shapes_.begin() + i);
}

void TCadModel::DeleteSelection() {
    // Deleting from the end keeps the selected block together until it is gone.
    while (AnySelected())
        DeleteShape(shapes_.back().get());
}

void TCadModel::Clear() {
    // Elements may refer to shapes of this drawing; free elements before the shapes go.
    for (auto& s : shapes_)
        s->SetElement(nullptr);
    shapes_.clear();
}

TCadShape* TCadModel::FindByName(std::string_view name) const {
    for (const auto& s : shapes_)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

std::string TCadModel::FreeName(const std::string& name) const {
    // Tries name.1, name.2, … and returns the first unused form; the bare name itself is never
    // returned. Example: with CON.1 taken, "CON" gives CON.2.
    for (int n = 1;; ++n) {
        std::string candidate = name + "." + std::to_string(n);
        if (!FindByName(candidate))
            return candidate;
    }
}

std::string TCadModel::PasteName(const std::string& name) const {
    return FindByName(name) ? FreeName(name) : name;
}

// ---- selection

void TCadModel::Select(TCadShape* shape) {
    const int i = IndexOf(shape);
    // Unknown shapes (−1) and the shape at index 0 are never selected. An already selected shape
    // moves to the very end, so the most recent selection is always last.
    if (i <= 0)
        return;
    std::unique_ptr<TCadShape> owned = std::move(shapes_[std::size_t(i)]);
    shapes_.erase(shapes_.begin() + i);
    owned->Selected = true;
    shapes_.push_back(std::move(owned));
}

void TCadModel::Deselect(TCadShape* shape) {
    const int i = IndexOf(shape);
    if (i < 0)
        return;
    shape->Selected = false;
    // The flag is cleared first, so a shape at index 0 or in a drawing of one shape is only
    // unmarked and not moved.
    if (i == 0 || shapes_.size() < 2)
        return;
    std::unique_ptr<TCadShape> owned = std::move(shapes_[std::size_t(i)]);
    shapes_.erase(shapes_.begin() + i);
    std::size_t at = shapes_.size();
    while (at > 1 && shapes_[at - 1]->Selected)
        --at;
    // The shape is reinserted just before the selected tail, at index 1 or later. Example:
    // deselecting B in [R, A, B*, C*] gives [R, A, B, C*].
    shapes_.insert(shapes_.begin() + std::ptrdiff_t(std::max<std::size_t>(at, 1)),
                   std::move(owned));
}

void TCadModel::ToggleSelect(TCadShape* shape) {
    // A null shape falls through to Select, which ignores it.
    if (shape && shape->Selected)
        Deselect(shape);
    else
        Select(shape);
}

void TCadModel::SelectAll() {
    if (shapes_.size() < 2)
        return;
    // Each Select moves index 1 to the end, so the unselected shapes rotate off the front. Once
    // index 1 is selected, the whole tail from index 1 on is selected.
    while (!shapes_[1]->Selected)
        Select(shapes_[1].get());
}

void TCadModel::DeselectAll() {
    while (AnySelected())
        Deselect(shapes_.back().get());
}

bool TCadModel::AnySelected() const {
    // Because the selection is the tail, the last shape's flag answers the question; index 0 alone
    // never counts.
    return shapes_.size() >= 2 && shapes_.back()->Selected;
}

std::vector<TCadShape*> TCadModel::Selection() const {
    std::vector<TCadShape*> selection;
    // Walks the tail backwards, so the most recently selected shape comes first.
    for (std::size_t i = shapes_.size(); i > 1 && shapes_[i - 1]->Selected; --i)
        selection.push_back(shapes_[i - 1].get());
    return selection;
}

TWorldBounds TCadModel::Extents(bool selectedOnly) const {
    TWorldBounds b;
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
        const TCadShape& s = **it;
        if (selectedOnly && !s.Selected)
            break;
        if (s.Visible)
            b.Include(s.GetBounds());
    }
    return b;
}

// ---- editing the selection

void TCadModel::MoveSelection(int dx, int dy) {
    for (TCadShape* s : Selection())
        s->MoveBy(dx, dy);
}

void TCadModel::MoveSelectionWithUpstream(int dx, int dy) {
    for (TCadShape* s : Selection())
        s->MoveWithUpstream(dx, dy);
    // Moved marks are reset on every shape, so the next call starts with none set.
    for (auto& s : shapes_)
        s->Moved = false;
}

void TCadModel::MirrorSelectionH() {
    for (TCadShape* s : Selection())
        s->HGespiegelt = !s->HGespiegelt;
}

void TCadModel::MirrorSelectionV() {
    for (TCadShape* s : Selection())
        s->VGespiegelt = !s->VGespiegelt;
}

void TCadModel::RotateSelection() {
    for (TCadShape* s : Selection())
        s->Rotate();
}

void TCadModel::SetSelectionDirection(int d) {
    for (TCadShape* s : Selection())
        s->SetDirection(d);
}

void TCadModel::SendSelectionToBack() {
    while (AnySelected()) {
        std::unique_ptr<TCadShape> last = std::move(shapes_.back());
        shapes_.pop_back();
        last->Selected = false;
        // Each shape taken from the end goes to index 1, so the block keeps its order: [R, A, B*,
        // C*] becomes [R, B, C, A].
        shapes_.insert(shapes_.begin() + 1, std::move(last));
    }
}

void TCadModel::ResizeSelection(TArrowKey key, bool grow) {
    // One step changes a coordinate by the view's Zoom value.
    const double a = View().Zoom;
    for (TCadShape* s : Selection()) {
        // Hydrological shapes keep their size.
        if (s->IsHydrological())
            continue;
        // Growing moves the side named by the key outward: Left lowers X1, Up raises Y2, Right
        // raises X2 and Down lowers Y1.
        if (grow) {
            switch (key) {
            case TArrowKey::Left:
                s->X1 -= a;
                break;
            case TArrowKey::Up:
                s->Y2 += a;
                break;
            case TArrowKey::Right:
                s->X2 += a;
                break;
            case TArrowKey::Down:
                s->Y1 -= a;
                break;
            }
            continue;
        }
        // Shrinking moves the opposite side toward the key; for example, Left pulls X2 in. A shape
        // with no extent on that axis, such as a vertical line for Left or Right, is left alone.
        const bool spansX = s->X1 != s->X2;
        const bool spansY = s->Y1 != s->Y2;
        switch (key) {
        case TArrowKey::Left:
            if (spansX)
                s->X2 -= a;
            break;
        case TArrowKey::Up:
            if (spansY)
                s->Y1 += a;
            break;
        case TArrowKey::Right:
            if (spansX)
                s->X1 += a;
            break;
        case TArrowKey::Down:
            if (spansY)
                s->Y2 -= a;
            break;
        }
    }
}

// ---- links

bool TCadModel::AllowFollower(const TCadShape* t, const TCadShape* s) {
    return AllowThroughConnectors(t, s, FollowerKindRule);
}

bool TCadModel::AllowOverflow(const TCadShape* t, const TCadShape* s) {
    return AllowThroughConnectors(t, s, OverflowKindRule);
}

void TCadModel::LinkChecked(TCadShape* s, TCadShape* t, LinkKind kind) {
    // Self and loop refusals are reported to the user; a kind rule that refuses leaves the link
    // unchanged with no message.
    switch (s->CheckLinkTo(t)) {
    case LinkRefusal::Self:
        ShowMessage(SelfLinkMessage(*s));
        return;
    case LinkRefusal::Loop:
        ShowMessage(LoopLinkMessage(*s, *t));
        return;
    case LinkRefusal::None:
        break;
    }
    switch (kind) {
    case LinkKind::Follower:
        if (AllowFollower(t, s))
            s->SetParent(t);
        break;
    case LinkKind::KUE:
        if (AllowOverflow(t, s))
            s->SetKUE(t);
        break;
    case LinkKind::BUE:
        // A BUE link is stored in the GEW slot.
        if (AllowOverflow(t, s))
            s->SetGEW(t);
        break;
    }
}

void TCadModel::LinkFollower(TCadShape* t) {
    if (!t)
        return;
    for (TCadShape* s : Selection())
        LinkChecked(s, t, LinkKind::Follower);
}

void TCadModel::LinkKUE(TCadShape* t, bool all) {
    // A REG shape is never a KUE target, and only the listed source kinds are linked.
    if (!t || t->KindCode() == "REG")
        return;
    for (TCadShape* s : Selection()) {
        if (CodeIn(s, {"RUB", "RKB", "RU", "OMA", "EST", "YON"}))
            LinkChecked(s, t, LinkKind::KUE);
        // Without all, only the most recently selected shape is considered, and the loop stops
        // even if that shape was not of a linking kind.
        if (!all)
            break;
    }
}

void TCadModel::LinkBUE(TCadShape* t, bool all) {
    if (!t)
        return;
    for (TCadShape* s : Selection()) {
        if (CodeIn(s, {"RUB", "RKB", "OMA"}))
            LinkChecked(s, t, LinkKind::BUE);
        if (!all)
            break;
    }
}

void TCadModel::LinkWater(TCadShape* t, bool all) {
    if (!t)
        return;
    for (TCadShape* s : Selection()) {
        if (IsCatchmentCode(s->KindCode()))
            RestoreLink(s, TLinkSlot::GEW, t);
        if (!all)
            break;
    }
}

void TCadModel::LinkRainGauge(TCadShape* t, bool all) {
    if (!t)
        return;
    for (TCadShape* s : Selection()) {
        if (IsCatchmentCode(s->KindCode()))
            RestoreLink(s, TLinkSlot::KUE, t);
        if (!all)
            break;
    }
}

bool TCadModel::RestoreLink(TCadShape* s, TLinkSlot slot, TCadShape* t) {
    if (!s || !t)
        return false;
    switch (s->CheckLinkTo(t)) {
    case LinkRefusal::Self:
        ShowMessage(SelfLinkMessage(*s));
        return false;
    case LinkRefusal::Loop:
        ShowMessage(LoopLinkMessage(*s, *t));
        return false;
    case LinkRefusal::None:
        break;
    }
    switch (slot) {
    case TLinkSlot::Parent:
        s->SetParent(t);
        break;
    case TLinkSlot::KUE:
        s->SetKUE(t);
        break;
    case TLinkSlot::GEW:
        s->SetGEW(t);
        break;
    }
    return true;
}

void TCadModel::ReleaseFollowers() {
    TCadShape* root = Root();
    // Shapes that already follow the root are not set again.
    for (TCadShape* s : Selection())
        if (s->Parent() != root)
            s->SetParent(root);
}

void TCadModel::ReleaseInflows() {
    for (TCadShape* s : Selection())
        s->ReleaseUpstream();
}

void TCadModel::ReleaseKUE() {
    for (TCadShape* s : Selection())
        s->ClearKUE();
}

void TCadModel::ReleaseGEW() {
    for (TCadShape* s : Selection())
        s->ClearGEW();
}

void TCadModel::ReleaseAll() {
    for (TCadShape* s : Selection())
        s->DisconnectAll();
}

void TCadModel::SplitLinks(TSplitKind kind) {
    for (TCadShape* s : Selection())
        SplitLink(s, kind);
}

TCadShape* TCadModel::SplitLink(TCadShape* s, TSplitKind kind) {
    if (!s)
        return nullptr;
    TCadShape* t = nullptr;
    std::optional<TPoint> a, b;
    switch (kind) {
    case TSplitKind::Follower:
        t = s->Parent();
        if (t) {
            // Each kind picks the two ends of the link being split: the source's outlet or
            // overflow point and the target's inlet. A rain-gauge link runs between the two outlet
            // points.
            a = s->OutletPoint();
            b = t->InletPoint();
        }
        break;
    case TSplitKind::SecondLink:
        t = s->KUE();
        if (t) {
            a = s->KUEPoint();
            b = t->InletPoint();
        }
        break;
    case TSplitKind::Water:
        t = s->GEW();
        if (t) {
            a = s->OutletPoint();
            b = t->InletPoint();
        }
        break;
    case TSplitKind::TankOverflow:
        t = s->GEW();
        if (t) {
            a = s->BUEPoint();
            b = t->InletPoint();
        }
        break;
    case TSplitKind::RainGauge:
        t = s->KUE();
        if (t) {
            a = s->OutletPoint();
            b = t->OutletPoint();
        }
        break;
    }
    if (!t)
        return nullptr;
    // A shape turned to no valid direction has no attachment points; its middle stands in.
    const auto middle = [](const TCadShape* x) {
        return TPoint{x->ScreenX(x->CenterX()), x->ScreenY(x->CenterY())};
    };
    const TPoint pa = a.value_or(middle(s));
    const TPoint pb = b.value_or(middle(t));
    // A DOT shape gets a DOT inserted between it and its target, and any other shape gets a
    // connector; FreeName always adds a number, e.g. CON.1.
    const std::string code = s->KindCode() == "DOT" ? "DOT" : "CON";
    TCadShape* inserted =
        CreateShapeAtScreen(code, FreeName(code), (pa.X + pb.X) / 2 - 6, (pa.Y + pb.Y) / 2 + 6);
    // If the shape cannot be created, the existing link is left untouched.
    if (!inserted)
        return nullptr;
    // The inserted shape takes over the split slot on both sides, set directly without the kind
    // rules, so s now leads to it and it leads to t.
    switch (kind) {
    case TSplitKind::Follower:
        s->SetParent(inserted);
        inserted->SetParent(t);
        break;
    case TSplitKind::SecondLink:
    case TSplitKind::RainGauge:
        s->SetKUE(inserted);
        inserted->SetKUE(t);
        break;
    case TSplitKind::Water:
    case TSplitKind::TankOverflow:
        s->SetGEW(inserted);
        inserted->SetGEW(t);
        break;
    }
    // The new shape joins the selection; SplitLinks iterates a copy of the selection taken
    // earlier, so the new shape is not split again.
    Select(inserted);
    return inserted;
}

// ---- visibility

void TCadModel::Hide(TCadShape* shape) {
    shape->Visible = false;
    // Deselecting moves the hidden shape out of the selected tail, keeping the order rule intact.
    if (shape->Selected)
        Deselect(shape);
}

void TCadModel::HideHydrological() {
    // Shapes are collected first because Hide can reorder shapes_ through Deselect, which would
    // upset an index walk. Index 0 is skipped.
    std::vector<TCadShape*> all;
    for (std::size_t i = 1; i < shapes_.size(); ++i)
        if (shapes_[i]->IsHydrological())
            all.push_back(shapes_[i].get());
    for (TCadShape* s : all)
        Hide(s);
}

void TCadModel::HideGraphics() {
    std::vector<TCadShape*> all;
    for (std::size_t i = 1; i < shapes_.size(); ++i)
        if (!shapes_[i]->IsHydrological())
            all.push_back(shapes_[i].get());
    for (TCadShape* s : all)
        Hide(s);
}

void TCadModel::HideUnconnected() {
    const TCadView& v = View();
    std::vector<TCadShape*> unconnected;
    for (std::size_t i = 1; i < shapes_.size(); ++i) {
        TCadShape* s = shapes_[i].get();
        if (!s->IsHydrological())
            continue;
        const std::string& code = s->KindCode();
        // Storage structures and OMA shapes are checked for KUE and BUE links, and catchments for
        // GEW, each only when the view shows that kind of link.
        const bool overflows = IsStorageStructureCode(code) || code == "OMA";
        const bool missing = (v.ShowParent && !s->Parent()) ||
                             (overflows && v.ShowKUE && !s->KUE()) ||
                             (overflows && v.ShowBUE && !s->GEW()) ||
                             (IsCatchmentCode(code) && v.ShowGEW && !s->GEW());
        if (missing)
            unconnected.push_back(s);
    }
    for (TCadShape* s : unconnected)
        Hide(s);
}

void TCadModel::HideSelectionWithUpstream() {
    // Upstream shapes first, then the shape: a post-order walk over the follower links.
    std::unordered_set<TCadShape*> seen;
    // seen is shared across starts, so a shape upstream of several selected shapes is hidden once.
    // Only shapes whose follower is s count as upstream; KUE and GEW links are not followed. The
    // selection is taken once, before Hide starts reordering shapes.
    for (TCadShape* start : Selection()) {
        std::vector<std::pair<TCadShape*, bool>> todo{{start, false}};
        while (!todo.empty()) {
            auto [s, expanded] = todo.back();
            todo.pop_back();
            if (expanded) {
                Hide(s);
                continue;
            }
            if (!seen.insert(s).second)
                continue;
            todo.push_back({s, true});
            for (TCadShape* u : s->LinkedFrom())
                if (u->Parent() == s)
                    todo.push_back({u, false});
        }
    }
}

void TCadModel::ShowAll() {
    // Index 0 keeps its visibility.
    for (std::size_t i = 1; i < shapes_.size(); ++i)
        shapes_[i]->Visible = true;
}

// ---- other

void TCadModel::ScrollToShape(TCadShape* shape) {
    if (!shape || shape == Root() || !shape->Visible)
        return;
    TCadView& v = View();
    const TRect client{0, 0, v.Width, v.Height};
    // If any part of the shape is inside the client area, the view is left unchanged.
    if (EnclosedBy(*shape, client) || shape->CrossesRect(client) || shape->OverlapsRect(client))
        return;
    // Otherwise the origin is set half the client size, in world units, away from the shape's
    // first point; e.g. width 800 at zoom 2 puts X1 200 units from the origin's x.
    v.SetOrigin(shape->X1 - v.Width / v.Zoom / 2, shape->Y1 - v.Height / v.Zoom / 2);
}

void TCadModel::CountSelection(TShapeCounter& counter) const {
    counter.Reset();
    for (TCadShape* s : Selection())
        counter.Add(*s);
}

void TCadModel::Paint(TCanvas& canvas) {
    const TPen& selPen = View().SelPen;
    // Painting in vector order draws the selected tail on top.
    for (auto& s : shapes_) {
        if (!s || !s->Visible)
            continue;
        canvas.Pen = s->Pen;
        canvas.Brush = s->Brush;
        canvas.Font.Color = s->Pen.Color;
        if (s->Selected) {
            canvas.Pen = selPen;
            canvas.Brush.Color = selPen.Color;
            canvas.Font.Color = selPen.Color;
            // Selected shapes are drawn in the selection pen's colour, and a solid fill is dropped
            // so only outlines show.
            if (canvas.Brush.Style == TBrushStyle::Solid)
                canvas.Brush.Style = TBrushStyle::Clear;
        }
        s->Draw(canvas);
    }
}

// ---- hit testing

TCadShape* TCadModel::ShapeAt(const TRect& r) const {
    // Handles are probed 2 pixels in from the rectangle's top-left corner.
    const TPoint p{r.Left + 2, r.Top + 2};
    // The walk runs from the end, so the topmost shape wins.
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
        const TCadShape& s = **it;
        // Hydrological shapes, the listed codes and the navigator frame are hit anywhere in their
        // box. Other figures are hit only on a handle while selected, when enclosed, or where the
        // rectangle crosses their outline.
        const bool byBox = s.IsHydrological() || CodeIn(&s, {"TEX", "IMP", "DOT"}) ||
                           s.Name == kNavigatorFrameName;
        const bool hit =
            byBox ? s.OverlapsRect(r)
                  : (s.Selected && s.HandleAt(p) >= 0) || EnclosedBy(s, r) || s.CrossesRect(r);
        if (hit)
            return it->get();
    }
    return nullptr;
}

void TCadModel::SelectWhere(const TRect& r, bool crossing) {
    // Selecting moves a shape to the end, so the same index is looked at again; the walk ends
    // when it comes round to the first shape it selected.
    const TCadShape* first = nullptr;
    std::size_t i = 0;
    while (i < shapes_.size()) {
        TCadShape* s = shapes_[i].get();
        if (s == first)
            break;
        // Index 0 and hidden shapes are never selected. A window pick needs enclosure; a crossing
        // pick also accepts crossing or overlapping shapes.
        const bool hit =
            i > 0 && s->Visible &&
            (EnclosedBy(*s, r) || (crossing && (s->CrossesRect(r) || s->OverlapsRect(r))));
        if (!hit) {
            ++i;
            continue;
        }
        // i stays put, because the next shape has slid into this index.
        Select(s);
        if (!first)
            first = s;
    }
}

void TCadModel::SelectWindow(const TRect& r) {
    SelectWhere(r, false);
}

void TCadModel::SelectCrossing(const TRect& r) {
    SelectWhere(r, true);
}

// ---- clipboard

std::unique_ptr<TCadModel> TCadModel::NewClipboard() const {
    // The clipboard shares the shape registry, so the same kinds can be created there.
    return std::make_unique<TCadModel>(kinds_);
}

std::unique_ptr<TCadModel> TCadModel::CopySelection() const {
    std::unique_ptr<TCadModel> clip = NewClipboard();
    clip->Name = kClipboardName;
    std::vector<std::pair<const TCadShape*, TCadShape*>> copies;
    std::unordered_map<const TCadShape*, TCadShape*> copyOf;
    for (TCadShape* s : Selection()) {
        // Copies keep their original names, and they are created in selection order, most recent
        // first.
        TCadShape* c = clip->CreateShape(s->KindCode(), s->Name, s->X1, s->Y1);
        if (!c)
            continue;
        // Element data is copied only when both shapes have an element.
        c->Assign(*s);
        if (c->Element() && s->Element())
            c->Element()->AssignFrom(*s->Element());
        copies.emplace_back(s, c);
        copyOf[s] = c;
    }
    const auto lookup = [&](const TCadShape* s) -> TCadShape* {
        const auto it = copyOf.find(s);
        return it == copyOf.end() ? nullptr : it->second;
    };
    // Links are rebuilt in a second pass, once every copy exists; a link to a shape outside the
    // selection is set to nullptr.
    for (auto [s, c] : copies) {
        c->SetParent(lookup(s->Parent()));
        c->SetGEW(lookup(s->GEW()));
        c->SetKUE(lookup(s->KUE()));
    }
    return clip;
}

void TCadModel::PasteFrom(const TCadModel& clipboard) {
    std::vector<std::pair<const TCadShape*, TCadShape*>> pasted;
    std::unordered_map<const TCadShape*, TCadShape*> pastedOf;
    for (const auto& c : clipboard.Shapes()) {
        // A name already taken in this drawing gets the next free numbered form.
        TCadShape* n = CreateShape(c->KindCode(), PasteName(c->Name), c->X1, c->Y1);
        if (!n)
            continue;
        n->Assign(*c);
        if (n->Element() && c->Element())
            n->Element()->AssignFrom(*c->Element());
        // Each pasted shape first follows the root and is selected; links among the pasted shapes
        // are restored in the next pass.
        n->SetParent(Root());
        Select(n);
        pasted.emplace_back(c.get(), n);
        pastedOf[c.get()] = n;
    }
    for (const auto& [c, pastedShape] : pasted) {
        // A named copy of the binding: older compilers cannot capture structured bindings.
        TCadShape* n = pastedShape;
        const auto relink = [&](const TCadShape* target, TLinkSlot slot) {
            const auto it = pastedOf.find(target);
            if (it != pastedOf.end())
                RestoreLink(n, slot, it->second);
        };
        relink(c->Parent(), TLinkSlot::Parent);
        relink(c->GEW(), TLinkSlot::GEW);
        relink(c->KUE(), TLinkSlot::KUE);
    }
}

} // namespace quelmo
