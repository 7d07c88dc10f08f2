/*
 * Tests hit-testing at two levels. The first is the cross evaluators, which decide whether a
 * segment, an ellipse or an arc cuts a given edge. The second is ComponentDrawing's click, window
 * and crossing selection over a fixed scene. Each row in the parameter tables carries a name,
 * which INSTANTIATE_TEST_SUITE_P uses as the test name. ClickScene builds a fresh view and drawing
 * per test, and a ClickOrder case may first change the drawing through prepare before NameAt
 * probes around the click.
 */
#include "schematic/component_drawing.h"
#include "schematic/cross_eval.h"

#include <gtest/gtest.h>

#include <functional>

namespace quelmo {
namespace {

// ---- the evaluators

struct CutCase {
    const char* name;
    TEdge segment;
    // Whether the segment is expected to count as cutting the edge.
    bool cuts;
};

class SegmentCut : public ::testing::TestWithParam<CutCase> {};

// The edge runs from (0, 0) to (10, 0).
TEST_P(SegmentCut, CountsOnlyStrictlyInsideBoth) {
    TCadView view;
    // The evaluator's own segment is set through AX, AY, BX and BY before Cuts compares it with
    // the edge passed in.
    TLineCrossEval q(view, {});
    const TEdge s = GetParam().segment;
    q.AX = s.X1;
    q.AY = s.Y1;
    q.BX = s.X2;
    q.BY = s.Y2;
    EXPECT_EQ(q.Cuts({0, 0, 10, 0}), GetParam().cuts);
    EXPECT_EQ(q.Cuts({0, 0, 0, 10}), false) << "the segments are chosen clear of x = 0";
}

// Only a proper crossing counts. Touching at an end of either segment, lying along the same line,
// or stopping short all give false.
const CutCase kCuts[] = {
    {"Crossing", {5, -5, 5, 5}, true},        {"Diagonal", {1, -5, 9, 5}, true},
    {"EndingOnTheEdge", {5, 0, 5, 5}, false}, {"MeetingAtAnEnd", {10, 0, 20, 5}, false},
    {"RunningAlong", {2, 0, 8, 0}, false},    {"BesideTheEdge", {15, -5, 15, 5}, false},
    {"ShortOfTheEdge", {5, 1, 5, 5}, false},
};

INSTANTIATE_TEST_SUITE_P(Segments, SegmentCut, ::testing::ValuesIn(kCuts),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SegmentCut, StoresTheCutPoint) {
    TCadView view;
    TLineCrossEval q(view, {});
    // The segment from (1, -5) to (9, 5) crosses y = 0 halfway along, at x = 5.
    q.AX = 1, q.AY = -5, q.BX = 9, q.BY = 5;
    ASSERT_TRUE(q.Cuts({0, 0, 10, 0}));
    EXPECT_DOUBLE_EQ(q.IX, 5);
    EXPECT_EQ(q.IY, 0);
}

TEST(ArcCut, CountsOnlyBetweenStartAndEnd) {
    // The right quarter of a circle of radius 10 about the origin, from -45° to 45°.
    TCadView view;
    TEllipseCrossEval circle(view, {});
    circle.RX = circle.RY = 10;
    TArcCrossEval arc(view, {});
    arc.RX = arc.RY = 10;
    arc.SX = 10, arc.SY = -10, arc.EX = 10, arc.EY = 10;
    // The line x = 9 meets the circle at about ±26°, inside the arc. The line x = -9 meets only
    // the left half, which the full ellipse counts but the arc does not.
    const TEdge right{9, -20, 9, 20}, left{-9, -20, -9, 20}, middle{5, -20, 5, 20};
    EXPECT_TRUE(arc.Cuts(right));
    EXPECT_FALSE(arc.Cuts(left));
    EXPECT_TRUE(circle.Cuts(left));
    EXPECT_FALSE(arc.Cuts(middle)); // meets the circle at ±60°, beside the arc
    const TEdge across{-20, 4, 20, 4};
    // The line y = 4 meets the circle at x = ±9.17. Only the positive point lies on the arc, so
    // the stored cut point is on the right.
    EXPECT_TRUE(arc.Cuts(across));
    EXPECT_GT(arc.IX, 0);
    TEllipseCrossEval flat(view, {});
    // With a zero vertical radius the ellipse is flat and cuts nothing.
    flat.RX = 10;
    flat.RY = 0;
    EXPECT_FALSE(flat.Cuts(right));
}

// ---- clicks

// A rectangle R, a catchment K flowing right, a connector C too small to have a screen width,
// two overlapping tanks B1 below B2, a line L and the navigator frame, at zoom 1 with world
// y = 1000 - screen y.
class ClickScene : public ::testing::Test {
protected:
    void SetUp() override {
        view.Zoom = 1;
        view.OrgX = 0;
        view.OrgY = 0;
        view.Width = 1000;
        view.Height = 1000;
        d.SetView(&view);
        d.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        d.CreateShape("REC", "R", 100, 100);
        d.CreateShape("KEM", "K", 300, 100)->SetDirection(3);
        TCadShape* c = d.CreateShape("CON", "C", 500, 100);
        c->X2 = 500.5;
        c->Y2 = 100.5;
        // B2 is created after B1 and overlaps it, so by default it lies on top.
        d.CreateShape("RUB", "B1", 600, 100);
        d.CreateShape("RUB", "B2", 620, 100);
        TCadShape* l = d.CreateShape("LIN", "L", 100, 300);
        l->X2 = 200;
        l->Y2 = 400;
        d.CreateShape("REC", "Ausschnitt", 800, 100);
    }
    std::string NameAt(int x, int y) const {
        // The probe is a 5 by 5 box centred on the click, so a click within two pixels of a border
        // or line still hits it.
        const TCadShape* s = d.ShapeAt({x - 2, y - 2, x + 2, y + 2});
        return s ? s->Name : "";
    }

    TCadView view;
    ComponentDrawing d;
};

struct ClickCase {
    const char* name;
    std::function<void(ComponentDrawing&)> prepare;
    TPoint click;
    const char* hit; // "" for none
};

class ClickOrder : public ClickScene, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickOrder, FindsTheTopmostShapeHit) {
    // prepare is null for cases that probe the unchanged scene.
    if (GetParam().prepare)
        GetParam().prepare(d);
    EXPECT_EQ(NameAt(GetParam().click.X, GetParam().click.Y), GetParam().hit);
}

// R spans screen x 100 to 150 and y 850 to 900, so a click on its border hits and a click inside
// misses. The probe at y 903 stays clear of the bottom edge, where only a selected R's handle
// counts. L runs from world (100, 300) to (200, 400), which puts x = 150 at world y 350, screen
// 650. A click at 651 therefore hits L, while one at 630 misses it.
const ClickCase kClicks[] = {
    {"RectangleBorder", nullptr, {100, 875}, "R"},
    {"RectangleInside", nullptr, {125, 875}, ""},
    {"HandleOfUnselectedRectangle", nullptr, {125, 903}, ""},
    {"HandleOfSelectedRectangle", [](auto& d) { d.Select(d.FindByName("R")); }, {125, 903}, "R"},
    {"CatchmentInsideTriangle", nullptr, {320, 875}, "K"},
    {"CatchmentApexOnTheEdge", nullptr, {350, 875}, "K"},
    {"CatchmentBoxCornerOutsideTriangle", nullptr, {345, 853}, ""},
    {"TinyConnectorCentre", nullptr, {500, 900}, "C"},
    {"TinyConnectorBesideCentre", nullptr, {501, 900}, ""},
    {"OverlapTakesTheUpper", nullptr, {640, 875}, "B2"},
    {"SelectingBringsToTop", [](auto& d) { d.Select(d.FindByName("B1")); }, {640, 875}, "B1"},
    {"HiddenShapeIsStillFound",
     [](auto& d) { d.FindByName("B2")->Visible = false; },
     {640, 875},
     "B2"},
    {"LineOnItsCourse", nullptr, {150, 651}, "L"},
    {"LineBesideItsCourse", nullptr, {150, 630}, ""},
    {"NavigatorFrameInside", nullptr, {825, 875}, "Ausschnitt"},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ClickOrder, ::testing::ValuesIn(kClicks),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ClickScene, WindowSelectionTakesOnlyStrictlyEnclosedVisibleShapes) {
    d.SelectWindow({100, 850, 150, 900}); // R's bounds exactly
    EXPECT_FALSE(d.AnySelected());
    // The wider window encloses both R and K. Once R is hidden, the same window leaves it out.
    d.SelectWindow({90, 840, 360, 910});
    EXPECT_TRUE(d.FindByName("R")->Selected);
    EXPECT_TRUE(d.FindByName("K")->Selected);
    EXPECT_EQ(d.Selection().size(), 2u);
    d.DeselectAll();
    d.FindByName("R")->Visible = false;
    d.SelectWindow({90, 840, 360, 910});
    EXPECT_EQ(d.Selection(), std::vector<TCadShape*>{d.FindByName("K")});
}

TEST_F(ClickScene, CrossingSelectionTakesWhatTheRectangleTouches) {
    d.SelectCrossing({120, 840, 200, 870}); // over R's upper edge only
    EXPECT_EQ(d.Selection(), std::vector<TCadShape*>{d.FindByName("R")});
    d.DeselectAll();
    d.SelectCrossing({610, 860, 615, 865}); // inside B1's box
    EXPECT_EQ(d.Selection(), std::vector<TCadShape*>{d.FindByName("B1")});
}

} // namespace
} // namespace quelmo
