/*
 * Tests editing on ComponentDrawing: shape order with the selection kept as a block at the end,
 * link rules by kind, refusal of self links and loops with a message, connectors put into links,
 * moving with upstream shapes, extents, rotation, resizing, visibility, creation, clipboard and
 * counting. Drawing sets a fixed view and creates the root first, so the root always sits at index
 * 0. SmallNetwork adds a short chain A, B, E, a gauge G and two graphics. Many suites are driven
 * by tables of cases whose name becomes the test name, and several check messages through
 * Messages().
 */
#include "core/element.h"
#include "schematic/component_drawing.h"
#include "schematic/shape_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quelmo {
namespace {

// A drawing shown at zoom 1 with the world origin at the lower-left corner of a 1000-pixel high
// surface, so a world y is 1000 - screen y.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        view.Zoom = 1;
        view.OrgX = 0;
        view.OrgY = 0;
        view.Width = 1000;
        view.Height = 1000;
        d.SetView(&view);
        // Created first, so it stays at the front of the shape list.
        root = d.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
    }
    TCadShape* Make(const char* code, const char* name, double x = 0, double y = 0) {
        TCadShape* s = d.CreateShape(code, name, x, y);
        // Every shape made here gets direction 3.
        s->SetDirection(3);
        return s;
    }
    void SelectOnly(std::initializer_list<TCadShape*> shapes) {
        // Shapes are selected in the given order, and selecting puts a shape on top, so the order
        // decides the final shape order.
        d.DeselectAll();
        for (TCadShape* s : shapes)
            d.Select(s);
    }
    // Names in the order the drawing stores its shapes.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (const auto& s : d.Shapes())
            names.push_back(s->Name);
        return names;
    }

    TCadView view;
    ComponentDrawing d;
    TCadShape* root = nullptr;
};

// Catchment A flows into tank B, B into discharge point E; A takes its rain from gauge G. R is
// a rectangle and L a line.
class SmallNetwork : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // Coordinates are world units; A, B and E lie on one row and G lies above A.
        a = Make("KEM", "A", 0, 0);
        b = Make("RUB", "B", 100, 0);
        e = Make("EST", "E", 250, 0);
        g = Make("REG", "G", 0, 200);
        r = Make("REC", "R", 400, 400);
        l = Make("LIN", "L", 500, 500);
        a->SetParent(b);
        b->SetParent(e);
        // A takes its rain from G through its KUE link.
        a->SetKUE(g);
    }
    TCadShape *a = nullptr, *b = nullptr, *e = nullptr, *g = nullptr, *r = nullptr, *l = nullptr;
};

// ---- the selection block

void ExpectSelectionBlockAtTheEnd(const TCadModel& d) {
    const auto& shapes = d.Shapes();
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front()->KindCode(), "NET");
    EXPECT_FALSE(shapes.front()->Selected);
    bool inBlock = false;
    // Starts at 1 to skip the root.
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        if (shapes[i]->Selected)
            inBlock = true;
        else
            EXPECT_FALSE(inBlock) << shapes[i]->Name << " is unselected above the selection";
    }
    for (const auto& s : shapes)
        EXPECT_EQ(s->Model, &d);
}

struct SelectionOperation {
    const char* name;
    std::function<void(ComponentDrawing&, TCadShape* root, TCadShape* a, TCadShape* b,
                       TCadShape* r)>
        apply;
};

class SelectionBlockInvariant : public SmallNetwork,
                                public ::testing::WithParamInterface<SelectionOperation> {};

// Every case starts with B and R selected, applies one operation and checks the block invariant.
TEST_P(SelectionBlockInvariant, HoldsAfterTheOperation) {
    SelectOnly({b, r});
    GetParam().apply(d, root, a, b, r);
    ExpectSelectionBlockAtTheEnd(d);
}

// Each row is one operation that could reorder shapes; rows such as DeselectUnselected and
// DeleteUnselected touch a shape outside the selection.
const SelectionOperation kSelectionOperations[] = {
    {"Select", [](auto& d, auto, auto a, auto, auto) { d.Select(a); }},
    {"SelectRoot", [](auto& d, auto root, auto, auto, auto) { d.Select(root); }},
    {"DeselectFirstOfBlock", [](auto& d, auto, auto, auto b, auto) { d.Deselect(b); }},
    {"DeselectRoot", [](auto& d, auto root, auto, auto, auto) { d.Deselect(root); }},
    {"DeselectUnselected", [](auto& d, auto, auto a, auto, auto) { d.Deselect(a); }},
    {"ToggleSelect",
     [](auto& d, auto, auto a, auto b, auto) {
         d.ToggleSelect(a);
         d.ToggleSelect(b);
     }},
    {"SelectAll", [](auto& d, auto, auto, auto, auto) { d.SelectAll(); }},
    {"DeselectAll", [](auto& d, auto, auto, auto, auto) { d.DeselectAll(); }},
    {"SendSelectionToBack", [](auto& d, auto, auto, auto, auto) { d.SendSelectionToBack(); }},
    {"DeleteSelection", [](auto& d, auto, auto, auto, auto) { d.DeleteSelection(); }},
    {"DeleteUnselected", [](auto& d, auto, auto a, auto, auto) { d.DeleteShape(a); }},
    {"CreateShape", [](auto& d, auto, auto, auto, auto) { d.CreateShape("KES", "N", 9, 9); }},
    {"Add",
     [](auto& d, auto, auto, auto, auto) { d.Add(std::make_unique<TCadShape>("XYZ", false)); }},
    {"SplitLinks", [](auto& d, auto, auto, auto, auto) { d.SplitLinks(TSplitKind::Follower); }},
    {"HideHydrological", [](auto& d, auto, auto, auto, auto) { d.HideHydrological(); }},
    {"HideGraphics", [](auto& d, auto, auto, auto, auto) { d.HideGraphics(); }},
    {"HideUnconnected", [](auto& d, auto, auto, auto, auto) { d.HideUnconnected(); }},
    {"HideSelectionWithUpstream",
     [](auto& d, auto, auto, auto, auto) { d.HideSelectionWithUpstream(); }},
    {"PasteCopy", [](auto& d, auto, auto, auto, auto) { d.PasteFrom(*d.CopySelection()); }},
    {"SelectWindow",
     [](auto& d, auto, auto, auto, auto) {
         d.SelectWindow({-50, -50, 2000, 2000});
     }},
    {"SelectCrossing",
     [](auto& d, auto, auto, auto, auto) {
         d.SelectCrossing({-50, 900, 2000, 2000});
     }},
    {"MoveSelectionWithUpstream",
     [](auto& d, auto, auto, auto, auto) { d.MoveSelectionWithUpstream(5, 5); }},
    {"RotateSelection", [](auto& d, auto, auto, auto, auto) { d.RotateSelection(); }},
    {"LinkFollower", [](auto& d, auto, auto a, auto, auto) { d.LinkFollower(a); }},
    {"ReleaseAll", [](auto& d, auto, auto, auto, auto) { d.ReleaseAll(); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, SelectionBlockInvariant,
                         ::testing::ValuesIn(kSelectionOperations),
                         [](const auto& row) { return std::string(row.param.name); });

// A then E are put on top in that order; deselecting E moves it just below A, the only shape still
// selected.
TEST_F(SmallNetwork, SelectingPutsOnTopAndDeselectingJustBelowTheRemainingSelection) {
    SelectOnly({a, e});
    EXPECT_EQ(Order(), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "B", "G", "R",
                                                 "L", "A", "E"}));
    d.Deselect(e);
    EXPECT_EQ(Order(), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "B", "G", "R",
                                                 "L", "E", "A"}));
    EXPECT_EQ(d.Selection(), std::vector<TCadShape*>{a});
}

// A, B and E move right above the root in their old order and are deselected.
TEST_F(SmallNetwork, SendingToBackPutsTheSelectionAboveTheRootInItsOrder) {
    SelectOnly({a, b, e});
    d.SendSelectionToBack();
    EXPECT_EQ(Order(), (std::vector<std::string>{"geschlossenes Siedlungsgebiet", "A", "B", "E",
                                                 "G", "R", "L"}));
    EXPECT_FALSE(d.AnySelected());
}

TEST_F(SmallNetwork, SelectAllLeavesOnlyTheRootUnselected) {
    d.SelectAll();
    EXPECT_EQ(d.Selection().size(), d.Shapes().size() - 1);
    EXPECT_FALSE(root->Selected);
}

TEST_F(SmallNetwork, ANewShapeGoesBelowTheSelection) {
    SelectOnly({b});
    TCadShape* n = d.CreateShape("KES", "N", 0, 0);
    // The new shape sits at size - 2, just below B, the only selected shape.
    EXPECT_EQ(d.IndexOf(n), int(d.Shapes().size()) - 2);
    EXPECT_EQ(d.Shapes().back().get(), b);
}

// ---- link rules

struct RuleCase {
    const char* name;
    const char* target;
    const char* source;
    bool follower; // else overflow
    bool allowed;
};

class LinkRule : public Drawing, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LinkRule, AnswersByKind) {
    const RuleCase& c = GetParam();
    // NET uses the fixture's root rather than a second one.
    TCadShape* t = std::string(c.target) == "NET" ? root : Make(c.target, "T");
    TCadShape* s = Make(c.source, "S");
    EXPECT_EQ(c.follower ? TCadModel::AllowFollower(t, s) : TCadModel::AllowOverflow(t, s),
              c.allowed);
}

const RuleCase kRules[] = {
    {"StormIntoStorm", "KER", "KER", true, true},
    {"CombinedIntoStorm", "KER", "KEM", true, false},
    {"AnyComponentIntoSettlementArea", "NET", "REG", true, true},
    {"GraphicIntoSettlementArea", "NET", "REC", true, false},
    {"AreaListIntoInfiltration", "VBE", "AEK", true, true},
    {"CatchmentIntoInfiltration", "VBE", "KEM", true, false},
    {"NaturalCatchmentIntoDischarge", "EST", "AEO", true, true},
    {"SanitaryIntoClarifier", "RKB", "KES", true, false},
    {"PlantIntoMeasure", "OMA", "KLG", true, true},
    {"PlantIntoOverflow", "RU", "KLG", true, false},
    {"OverflowIntoPlant", "KLG", "RU", true, true},
    {"IntoRainGauge", "REG", "KEM", true, false},
    {"FlowchartIntoFlowchart", "REC", "DOT", true, true},
    {"ComponentIntoFlowchart", "REC", "KEM", true, false},
    {"TankOverflowIntoDischarge", "EST", "RUB", false, true},
    {"TankOverflowIntoRainGauge", "REG", "RUB", false, false},
    {"TankOverflowIntoInfiltration", "VFL", "RUB", false, false},
    {"CatchmentOverflow", "KEM", "KEM", false, false},
    {"DecisionExitIntoFlowchart", "CIR", "YON", false, true},
    {"DecisionExitIntoComponent", "KEM", "YON", false, false},
    {"RectangleOverflowIntoFlowchart", "CIR", "REC", false, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, LinkRule, ::testing::ValuesIn(kRules),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Drawing, AConnectorPassesOnTheRuleOfItsFollowerAndOfItsUpstreamShapes) {
    TCadShape* ker = Make("KER", "K");
    TCadShape* con = Make("CON", "C");
    con->SetParent(ker);
    // C flows into a KER, so it accepts only what a KER accepts: KEM is refused, KER allowed.
    EXPECT_FALSE(TCadModel::AllowFollower(con, Make("KEM", "M")));
    EXPECT_TRUE(TCadModel::AllowFollower(con, Make("KER", "R")));

    // U has a sanitary catchment upstream, so whether U may follow a shape depends on that
    // catchment too.
    TCadShape* upstream = Make("CON", "U");
    Make("KES", "S")->SetParent(upstream);
    EXPECT_FALSE(TCadModel::AllowFollower(ker, upstream)); // a sanitary catchment behind it
    EXPECT_TRUE(TCadModel::AllowFollower(Make("RUB", "B"), upstream));
}

TEST_F(Drawing, ConnectorsLinkedInALoopEndTheRule) {
    TCadShape* c1 = Make("CON", "C1");
    TCadShape* c2 = Make("CON", "C2");
    c1->SetParent(c2);
    c2->SetParent(c1);
    // The walk through the loop never reaches a follower, so the KER is refused; the root still
    // accepts C1.
    EXPECT_FALSE(TCadModel::AllowFollower(c1, Make("KER", "K")));
    EXPECT_TRUE(TCadModel::AllowFollower(root, c1));
}

// ---- refusing self links and loops

struct SelfLinkCase {
    const char* name;
    const char* code;
    std::function<void(TCadModel&, TCadShape*)> link;
    // Member function that reads the slot the link would fill, to compare before and after.
    TCadShape* (TCadShape::*slot)() const;
};

class SelfLink : public Drawing, public ::testing::WithParamInterface<SelfLinkCase> {};

TEST_P(SelfLink, IsRefusedWithAMessage) {
    const SelfLinkCase& c = GetParam();
    TCadShape* s = Make(c.code, "S");
    // S is both the only selected shape and the target, so the link would join S to itself.
    SelectOnly({s});
    TCadShape* before = (s->*c.slot)();
    c.link(d, s);
    EXPECT_EQ((s->*c.slot)(), before);
    EXPECT_EQ(d.Messages(),
              std::vector<std::string>{"Element S kann nicht mit sich selbst verbunden werden."});
}

// The interactive Link calls act on the selection; RestoreLink sets a slot directly, with S as
// both shape and target.
const SelfLinkCase kSelfLinks[] = {
    {"Follower", "RUB", [](auto& d, auto s) { d.LinkFollower(s); }, &TCadShape::Parent},
    {"SecondLink", "RUB", [](auto& d, auto s) { d.LinkKUE(s, true); }, &TCadShape::KUE},
    {"ThirdLink", "RUB", [](auto& d, auto s) { d.LinkBUE(s, true); }, &TCadShape::GEW},
    {"WaterAssignment", "KEM", [](auto& d, auto s) { d.LinkWater(s, true); }, &TCadShape::GEW},
    {"RainGauge", "KEM", [](auto& d, auto s) { d.LinkRainGauge(s, true); }, &TCadShape::KUE},
    {"DecisionExit", "YON", [](auto& d, auto s) { d.LinkKUE(s, false); }, &TCadShape::KUE},
    {"GraphicFollower", "REC", [](auto& d, auto s) { d.LinkFollower(s); }, &TCadShape::Parent},
    {"RestoredFollower", "RUB", [](auto& d, auto s) { d.RestoreLink(s, TLinkSlot::Parent, s); },
     &TCadShape::Parent},
    {"RestoredSecondLink", "RUB", [](auto& d, auto s) { d.RestoreLink(s, TLinkSlot::KUE, s); },
     &TCadShape::KUE},
    {"RestoredThirdLink", "RUB", [](auto& d, auto s) { d.RestoreLink(s, TLinkSlot::GEW, s); },
     &TCadShape::GEW},
};

INSTANTIATE_TEST_SUITE_P(Slots, SelfLink, ::testing::ValuesIn(kSelfLinks),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Drawing, RawLinkOperationsIgnoreTheShapeItselfInEverySlot) {
    TCadShape* s = Make("RUB", "S");
    // The raw setters ignore S: its follower stays the root it got at creation, and the other two
    // slots stay empty.
    s->SetParent(s);
    s->SetKUE(s);
    s->SetGEW(s);
    EXPECT_EQ(s->Parent(), root);
    EXPECT_EQ(s->KUE(), nullptr);
    EXPECT_EQ(s->GEW(), nullptr);
    EXPECT_EQ(std::count(s->LinkedFrom().begin(), s->LinkedFrom().end(), s), 0);
}

struct LoopCase {
    const char* name;
    // link tries a link that would close a loop; unchanged checks that the slot it aimed at still
    // holds its old value.
    std::function<void(TCadModel&, TCadShape* a, TCadShape* b, TCadShape* e)> link;
    std::function<bool(TCadShape* a, TCadShape* b, TCadShape* e)> unchanged;
};

class LoopRefusal : public SmallNetwork, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopRefusal, KeepsTheLinksAndNamesTheUpstreamShape) {
    GetParam().link(d, a, b, e);
    EXPECT_TRUE(GetParam().unchanged(a, b, e));
    // Exactly one message, and it names A as the upstream shape.
    ASSERT_EQ(d.Messages().size(), 1u);
    EXPECT_EQ(d.Messages()[0].rfind("Element ", 0), 0u);
    EXPECT_NE(d.Messages()[0].find(" kann nicht mit eigenem Vorgänger Element A verbunden werden."),
              std::string::npos);
}

const LoopCase kLoops[] = {
    {"FollowerOfTheOutlet",
     [](auto& d, auto a, auto, auto e) {
         // A flows through B into E, so E cannot follow A; E keeps the root as follower.
         d.Select(e);
         d.LinkFollower(a);
     },
     [](auto, auto, auto e) { return e->Parent() == e->Model->Root(); }},
    {"TankOverflowBackUpstream",
     [](auto& d, auto a, auto b, auto) {
         d.Select(b);
         // The overflow link of B goes into its GEW slot, as the rule test below confirms.
         d.LinkBUE(a, true);
     },
     [](auto, auto b, auto) { return b->GEW() == nullptr; }},
    {"ClarifierOverflowBackUpstream",
     [](auto& d, auto a, auto b, auto) {
         d.Select(b);
         d.LinkKUE(a, true);
     },
     [](auto, auto b, auto) { return b->KUE() == nullptr; }},
    {"RestoredFromAFile",
     [](auto& d, auto a, auto, auto e) { d.RestoreLink(e, TLinkSlot::GEW, a); },
     [](auto, auto, auto e) { return e->GEW() == nullptr; }},
};

INSTANTIATE_TEST_SUITE_P(Links, LoopRefusal, ::testing::ValuesIn(kLoops),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Drawing, GraphicsCannotBeLinkedIntoALoopEither) {
    TCadShape* r1 = Make("REC", "R1");
    TCadShape* r2 = Make("CIR", "R2");
    SelectOnly({r1});
    d.LinkFollower(r2);
    // Graphics have no follower at creation, so the first link is made.
    ASSERT_EQ(r1->Parent(), r2);
    SelectOnly({r2});
    d.LinkFollower(r1);
    // Linking R2 back to R1 would close a loop, so R2 keeps no follower and one message is left.
    EXPECT_EQ(r2->Parent(), nullptr);
    EXPECT_EQ(d.Messages().size(), 1u);
}

// A link the rules forbid is left out without any message.
TEST_F(SmallNetwork, LinksAreMadeWhereTheRulesAllowAndSilentlyLeftOtherwise) {
    TCadShape* c = Make("KER", "C");
    SelectOnly({c});
    d.LinkFollower(b); // a storm catchment may flow into a tank
    EXPECT_EQ(c->Parent(), b);
    d.LinkFollower(g); // but not into a rain gauge
    EXPECT_EQ(c->Parent(), b);
    SelectOnly({b});
    d.LinkKUE(g, true); // a rain gauge as second link is never made
    EXPECT_EQ(b->KUE(), nullptr);
    d.LinkBUE(e, true);
    EXPECT_EQ(b->GEW(), e);
    EXPECT_TRUE(d.Messages().empty());
}

TEST_F(SmallNetwork, WithoutAllOnlyTheLastSelectedShapeIsLinked) {
    TCadShape* b2 = Make("RUB", "B2");
    SelectOnly({b, b2});
    // With all set to false only B2, the last selected shape, gets the link.
    d.LinkBUE(e, false);
    EXPECT_EQ(b2->GEW(), e);
    EXPECT_EQ(b->GEW(), nullptr);
}

// ---- connectors put into links

TEST_F(SmallNetwork, SplittingAFollowerLinkPutsANumberedConnectorBetween) {
    SelectOnly({a});
    // A connector named CON.1 goes between A and B and is selected.
    d.SplitLinks(TSplitKind::Follower);
    TCadShape* c1 = d.FindByName("CON.1");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(a->Parent(), c1);
    EXPECT_EQ(c1->Parent(), b);
    EXPECT_TRUE(c1->Selected);
    ASSERT_NE(c1->Element(), nullptr);
    EXPECT_EQ(c1->Element()->Kind(), ElementKind::Connector);
    // The connector's centre lies at the middle of the link it splits.
    const TPoint from = *a->OutletPoint(), to = *b->InletPoint();
    EXPECT_EQ(c1->ScreenX(c1->CenterX()), (from.X + to.X) / 2);
    EXPECT_EQ(c1->ScreenY(c1->CenterY()), (from.Y + to.Y) / 2);

    // Splitting again puts CON.2 between A and CON.1; the number counts upward.
    SelectOnly({a});
    d.SplitLinks(TSplitKind::Follower);
    TCadShape* c2 = d.FindByName("CON.2");
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(a->Parent(), c2);
    EXPECT_EQ(c2->Parent(), c1);
}

struct SplitCase {
    const char* name;
    TSplitKind kind;
    TCadShape* (TCadShape::*slot)() const;
};

class SplitSlot : public SmallNetwork, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitSlot, RelinksTheSlotThroughTheConnector) {
    TCadShape* b2 = Make("RUB", "B2");
    b2->SetKUE(e);
    b2->SetGEW(e);
    const auto slot = GetParam().slot;
    // B2 points to E through both KUE and GEW; the split must relink only the slot that belongs to
    // the kind.
    TCadShape* inserted = d.SplitLink(b2, GetParam().kind);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ((b2->*slot)(), inserted);
    EXPECT_EQ((inserted->*slot)(), e);
    EXPECT_EQ(inserted->Name, "CON.1");
}

// RainGauge splits the KUE slot, Water and TankOverflow the GEW slot.
const SplitCase kSplits[] = {
    {"SecondLink", TSplitKind::SecondLink, &TCadShape::KUE},
    {"Water", TSplitKind::Water, &TCadShape::GEW},
    {"TankOverflow", TSplitKind::TankOverflow, &TCadShape::GEW},
    {"RainGauge", TSplitKind::RainGauge, &TCadShape::KUE},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SplitSlot, ::testing::ValuesIn(kSplits),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SmallNetwork, SplittingAPointsLinkInsertsAPointAndAnUnsetLinkNothing) {
    TCadShape* p = Make("DOT", "P");
    TCadShape* q = Make("DOT", "Q");
    p->SetParent(q);
    // Splitting a link between points inserts a point named DOT.1, not a connector.
    TCadShape* inserted = d.SplitLink(p, TSplitKind::Follower);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->Name, "DOT.1");
    EXPECT_EQ(inserted->KindCode(), "DOT");
    EXPECT_EQ(inserted->Parent(), q);
    const std::size_t count = d.Shapes().size();
    // B has no KUE link, so there is nothing to split and no shape is added.
    EXPECT_EQ(d.SplitLink(b, TSplitKind::SecondLink), nullptr);
    EXPECT_EQ(d.Shapes().size(), count);
}

// ---- moving, extents, direction

TEST_F(SmallNetwork, MovingWithUpstreamTakesEveryUpstreamShapeAlongOnce) {
    SelectOnly({e, b}); // b is upstream of e and selected: it must move once, not twice
    const double ax = a->X1, ay = a->Y1, bx = b->X1, ex = e->X1, gx = g->X1;
    d.MoveSelectionWithUpstream(10, -5);
    EXPECT_EQ(a->X1, ax + 10);
    EXPECT_EQ(a->Y1, ay + 5); // screen y grows downwards
    EXPECT_EQ(b->X1, bx + 10);
    EXPECT_EQ(e->X1, ex + 10);
    EXPECT_EQ(g->X1, gx); // the gauge is downstream of the catchment
    // After the move no shape may still carry its Moved flag.
    for (const auto& s : d.Shapes())
        EXPECT_FALSE(s->Moved);
}

TEST_F(SmallNetwork, MovingAGaugeTakesItsCatchmentsAndALoopEndsTheWalk) {
    SelectOnly({g});
    // Moving G by -20 in screen y raises A from 0 to 20; B is not linked to G and stays.
    d.MoveSelectionWithUpstream(0, -20);
    EXPECT_EQ(a->Y1, 20);
    EXPECT_EQ(b->Y1, 0);
    b->SetParent(a); // a loop a -> b -> a
    SelectOnly({b});
    // With the loop a, b, a, moving B by 3 takes A along once: A goes from 0 to 3, B from 100 to
    // 103.
    d.MoveSelectionWithUpstream(3, 0);
    EXPECT_EQ(a->X1, 3);
    EXPECT_EQ(b->X1, 103);
}

TEST_F(SmallNetwork, ExtentsSkipHiddenShapes) {
    TWorldBounds all = d.Extents(false);
    EXPECT_EQ(all.MinX, 0);
    EXPECT_EQ(all.MinY, 0);
    EXPECT_EQ(all.MaxX, 500); // the line is 0 long
    EXPECT_EQ(all.MaxY, 500);
    l->Visible = false;
    r->Visible = false;
    all = d.Extents(false);
    EXPECT_EQ(all.MaxX, 300); // E ends at 250 + 50
    EXPECT_EQ(all.MaxY, 250); // G ends at 200 + 50
    SelectOnly({b, r});
    // R is hidden and therefore skipped, so only B counts: from 100 to 170, a tank being 70 wide.
    const TWorldBounds selected = d.Extents(true);
    EXPECT_EQ(selected.MinX, 100);
    EXPECT_EQ(selected.MaxX, 170);
    d.DeselectAll();
    EXPECT_TRUE(d.Extents(true).IsEmpty());
    // An empty extent holds sentinel values, with the minimum above the maximum.
    EXPECT_EQ(d.Extents(true).MinX, 9999999);
    EXPECT_EQ(d.Extents(true).MaxY, -9999999);
}

TEST_F(Drawing, RotatingTurnsBoxesClockwiseAndLeavesLinesAlone) {
    TCadShape* tank = d.CreateShape("RUB", "B", 0, 0);
    // A new tank is 70 wide and 50 high; one turn gives direction 12 and swaps the sides.
    tank->Rotate();
    EXPECT_EQ(tank->Ausrichtung, 12);
    EXPECT_EQ(tank->Width(), 50);
    EXPECT_EQ(tank->Height(), 70);
    tank->Rotate();
    EXPECT_EQ(tank->Ausrichtung, 3);
    EXPECT_EQ(tank->Width(), 70);
    for (const char* code : {"LIN", "Arc", "Dim", "IMP"}) {
        TCadShape* s = d.CreateShape(code, code, 0, 0);
        s->X2 = 30;
        s->Y2 = -10;
        // For lines, arcs, dimensions and IMP shapes neither Rotate nor SetDirection changes the
        // direction 6 or the end point.
        s->Rotate();
        s->SetDirection(12);
        EXPECT_EQ(s->Ausrichtung, 6) << code;
        EXPECT_EQ(s->X2, 30) << code;
        EXPECT_EQ(s->Y2, -10) << code;
    }
}

TEST_F(SmallNetwork, ResizingByKeysChangesOnlyGraphics) {
    // Zoom 2; B is a component and must keep its size while R, a graphic, changes.
    view.Zoom = 2;
    SelectOnly({b, r});
    // Growing to the left moves R's left edge from 400 to 398.
    d.ResizeSelection(TArrowKey::Left, true);
    EXPECT_EQ(r->X1, 398);
    EXPECT_EQ(b->X1, 100);
    d.ResizeSelection(TArrowKey::Up, false);
    EXPECT_EQ(r->Y1, 402);
    r->X2 = r->X1;
    // R has no width left, so shrinking from the right leaves X1 at 398.
    d.ResizeSelection(TArrowKey::Right, false); // no width left to shrink
    EXPECT_EQ(r->X1, 398);
}

// ---- visibility

TEST_F(SmallNetwork, HidingWithUpstreamHidesTheFollowersTreeOnly) {
    // B and the tree that flows into it, here A, are hidden, and B is deselected; E is downstream
    // and stays visible.
    SelectOnly({b});
    d.HideSelectionWithUpstream();
    EXPECT_FALSE(a->Visible);
    EXPECT_FALSE(b->Visible);
    EXPECT_FALSE(b->Selected);
    EXPECT_TRUE(e->Visible);
    EXPECT_TRUE(g->Visible); // linked to A by the rain-gauge link only
    d.ShowAll();
    EXPECT_TRUE(a->Visible);
    // ShowAll shows every shape except the root.
    EXPECT_FALSE(root->Visible);
}

TEST_F(SmallNetwork, HidingUnconnectedLooksAtTheLinksTheViewShows) {
    // B lacks its overflow links; E has all it needs.
    d.HideUnconnected();
    EXPECT_FALSE(b->Visible);
    EXPECT_TRUE(e->Visible);
    EXPECT_TRUE(a->Visible); // water assignments are not shown
    EXPECT_TRUE(r->Visible);
    d.ShowAll();
    // With only water assignments shown, A lacks its assignment and is hidden, while B no longer
    // needs overflow links.
    view.ShowGEW = true;
    view.ShowKUE = false;
    view.ShowBUE = false;
    d.HideUnconnected();
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(b->Visible);
}

// ---- creation by code

TEST_F(Drawing, CreationByCodeKeepsWorldCoordinatesWhateverTheView) {
    view.Zoom = 0.37;
    view.OrgX = 12.3;
    view.OrgY = -7.1;
    view.Height = 777;
    // World coordinates are taken as given; the tank box spans 70 by 50 from there.
    TCadShape* s = d.CreateShape("RUB", "B", 1.1, 2.2);
    EXPECT_EQ(s->X1, 1.1);
    EXPECT_EQ(s->Y1, 2.2);
    EXPECT_EQ(s->X2, 1.1 + 70);
    EXPECT_EQ(s->Y2, 2.2 + 50);
    TCadShape* placed = d.CreateShapeAtScreen("RUB", "C", 100, 700);
    // A screen point maps to world as screen x / zoom + OrgX and (Height - screen y) / zoom +
    // OrgY: (777 - 700) / 0.37 - 7.1 for y.
    EXPECT_DOUBLE_EQ(placed->X1, 100 / 0.37 + 12.3);
    EXPECT_DOUBLE_EQ(placed->Y1, 77 / 0.37 - 7.1);
}

TEST_F(Drawing, ComponentsGetTheirElementAndTheRootAsFollower) {
    // The code KEZ is read as KEM, as RUE is read as RU and EBW as RUB below.
    TCadShape* old = d.CreateShape("KEZ", "K", 0, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->KindCode(), "KEM");
    ASSERT_NE(old->Element(), nullptr);
    EXPECT_EQ(old->Element()->Shape(), old);
    EXPECT_EQ(old->Parent(), root);
    EXPECT_EQ(d.CreateShape("RUE", "U", 0, 0)->KindCode(), "RU");
    EXPECT_EQ(d.CreateShape("EBW", "W", 0, 0)->KindCode(), "RUB");
    TCadShape* graphic = d.CreateShape("REC", "R", 0, 0);
    // Graphics get neither an element nor a follower.
    EXPECT_EQ(graphic->Element(), nullptr);
    EXPECT_EQ(graphic->Parent(), nullptr);
    EXPECT_EQ(root->Parent(), nullptr);
}

TEST_F(Drawing, AnUnknownKindIsAMessageAndTheDrawingGoesOn) {
    // An unknown code yields null and a tab-led message, and later shapes are still created.
    EXPECT_EQ(d.CreateShape("XYZ", "Fremd", 0, 0), nullptr);
    EXPECT_EQ(d.Messages(),
              std::vector<std::string>{"\tFremd: unbekannte Figurenart \"XYZ\" übersprungen"});
    EXPECT_NE(d.CreateShape("Cho", "Sehne", 0, 0), nullptr);
    // The root and the chord: the unknown shape was never added.
    EXPECT_EQ(d.Shapes().size(), 2u);
}

// ---- clipboard

TEST_F(SmallNetwork, CopyAndPasteKeepLinksInsideTheSelectionOnly) {
    b->Element()->Memo = {"Bemerkung"};
    b->HGespiegelt = true;
    SelectOnly({a, b});
    const auto clip = d.CopySelection();
    EXPECT_EQ(clip->Name, "Zwischenablage");
    ASSERT_EQ(clip->Shapes().size(), 2u);
    // Only links within the copied shapes survive; E was not copied, so B's follower is dropped.
    EXPECT_EQ(clip->FindByName("B")->Parent(), nullptr); // E was not copied

    d.PasteFrom(*clip);
    // Pasted shapes get the suffix .1 on their names.
    TCadShape* a1 = d.FindByName("A.1");
    TCadShape* b1 = d.FindByName("B.1");
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(a1->Parent(), b1);
    // A pasted component without a copied follower falls back to the root.
    EXPECT_EQ(b1->Parent(), root);
    EXPECT_EQ(a1->KUE(), nullptr); // the gauge stayed behind
    EXPECT_EQ(b1->X1, b->X1);
    EXPECT_EQ(b1->Y1, b->Y1);
    EXPECT_TRUE(b1->HGespiegelt);
    EXPECT_EQ(b1->Element()->Memo, std::vector<std::string>{"Bemerkung"});
    EXPECT_TRUE(a1->Selected);
    EXPECT_TRUE(a->Selected);
    // The copied pair and the pasted pair are all selected.
    EXPECT_EQ(d.Selection().size(), 4u);
    // The source keeps its links.
    EXPECT_EQ(a->Parent(), b);
    EXPECT_EQ(a->KUE(), g);
}

// ---- counting

TEST_F(SmallNetwork, CountingGoesByKindWithArcsAsLines) {
    TCadShape* arc = Make("Arc", "Bogen");
    TCadShape* rkb = Make("RKB", "K");
    SelectOnly({a, b, l, arc, rkb});
    TShapeCounter counter;
    // Counting resets every field before it starts, so the 7 must not survive.
    counter.REC = 7; // reset by counting
    d.CountSelection(counter);
    EXPECT_EQ(counter.Total, 5);
    EXPECT_EQ(counter.KEM, 1);
    EXPECT_EQ(counter.RUB, 1);
    EXPECT_EQ(counter.RKB, 1);
    // The line and the arc both count as lines.
    EXPECT_EQ(counter.LIN, 2);
    EXPECT_EQ(counter.REC, 0);
}

} // namespace
} // namespace quelmo
