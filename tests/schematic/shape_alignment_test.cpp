/*
 * Checks AlignSelection on three rectangles of different sizes, selected in the order A, B and C.
 * The horizontal and vertical modes move each shape to an edge or centre taken from A and keep
 * every size. Grid mode snaps each shape's X1 and Y1 to multiples of the spacing passed as the
 * last argument. Moves made by one call carry into the next call within the same test.
 */
#include "schematic/shape_alignment.h"

#include "schematic/drawing.h"
#include "schematic/shape_kinds.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Three boxes of different sizes, selected in the order A, B, C.
class ThreeSelectedBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The NET shape is created but never selected, so only A, B and C take part in the
        // alignment.
        drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        a = Box("A", 100, 100, 40, 20);
        b = Box("B", 230, 150, 60, 30);
        c = Box("C", 17, 333, 10, 50);
        for (TCadShape* s : {a, b, c})
            drawing.Select(s);
    }
    // CreateShape gives the REC its kind's default size at (x, y); setting X2 and Y2 afterwards
    // replaces that size with w × h.
    TCadShape* Box(const char* name, double x, double y, double w, double h) {
        TCadShape* s = drawing.CreateShape("REC", name, x, y);
        s->X2 = x + w;
        s->Y2 = y + h;
        return s;
    }
    // Comparing the corner and the size, rather than both corners, shows whether a failing shape
    // was moved or resized.
    static void ExpectBox(const TCadShape* s, double x1, double y1, double w, double h) {
        SCOPED_TRACE(s->Name);
        EXPECT_DOUBLE_EQ(s->X1, x1);
        EXPECT_DOUBLE_EQ(s->Y1, y1);
        EXPECT_DOUBLE_EQ(s->X2 - s->X1, w);
        EXPECT_DOUBLE_EQ(s->Y2 - s->Y1, h);
    }

    TCadModel drawing{&StandardShapeKinds()};
    TCadShape* a = nullptr;
    TCadShape* b = nullptr;
    TCadShape* c = nullptr;
};

TEST_F(ThreeSelectedBoxes, LeftAndRightTakeTheFirstShapesEdgeKeepingWidths) {
    // Left sets each X1 to A's X1 of 100 and Y is untouched. Right then sets each X2 to A's X2 of
    // 140, so B spans 80 to 140.
    AlignSelection(drawing, TAlignY::None, TAlignX::Left, 20);
    ExpectBox(a, 100, 100, 40, 20);
    ExpectBox(b, 100, 150, 60, 30);
    ExpectBox(c, 100, 333, 10, 50);
    AlignSelection(drawing, TAlignY::None, TAlignX::Right, 20);
    for (const TCadShape* s : {a, b, c})
        EXPECT_DOUBLE_EQ(s->X2, 140) << s->Name;
}

TEST_F(ThreeSelectedBoxes, TopCentreAndBottomActOnY) {
    // Top matches Y2, the larger Y, so B moves from 150..180 down to 90..120.
    AlignSelection(drawing, TAlignY::Top, TAlignX::None, 20);
    ExpectBox(b, 230, 90, 60, 30); // Y2 = 120, A's top
    // Centring B, which is 60 × 30, on (120, 110) gives X1 = 120 − 30 = 90 and Y1 = 110 − 15 = 95.
    // C, which is 10 × 50, gets X1 = 115 and Y1 = 85.
    AlignSelection(drawing, TAlignY::Centre, TAlignX::Middle, 20);
    // A's middle is (120, 110).
    ExpectBox(b, 90, 95, 60, 30);
    ExpectBox(c, 115, 85, 10, 50);
    // Bottom sets Y1 to A's Y1 of 100, so C rises from 85 to 100 and keeps X1 = 115.
    AlignSelection(drawing, TAlignY::Bottom, TAlignX::None, 20);
    ExpectBox(c, 115, 100, 10, 50);
}

TEST_F(ThreeSelectedBoxes, GridPutsEveryCornerOnTheMinorGridHalvesToEven) {
    AlignSelection(drawing, TAlignY::Grid, TAlignX::Grid, 20);
    // A already lies on the 20 grid and stays put. Sizes are kept, so C's X2 ends at 30, which is
    // off the grid.
    ExpectBox(a, 100, 100, 40, 20);
    ExpectBox(b, 240, 160, 60, 30); // 230/20 = 11.5 → 12, 150/20 = 7.5 → 8
    ExpectBox(c, 20, 340, 10, 50);  // 17/20 = 0.85 → 1, 333/20 = 16.65 → 17
}

} // namespace
} // namespace quelmo
