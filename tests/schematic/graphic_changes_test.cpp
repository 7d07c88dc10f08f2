/*
 * Tests how the graphic-property pages depend on the kinds of shapes being edited, and how edits
 * are written back to the shapes. The fixture builds one drawing with a NET shape, a rectangle, a
 * point and a KEM catchment. Count feeds the chosen shapes into a TShapeCounter, and
 * GraphicLayoutFor turns that counter into flags for pages and controls. ApplyGraphicChanges and
 * ApplyCoordinateTexts then change the shapes themselves.
 */
#include "schematic/graphic_changes.h"

#include "schematic/component_drawing.h"
#include "schematic/shape_counter.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A rectangle, a point and a combined catchment in one drawing.
class RectanglePointCatchment : public ::testing::Test {
protected:
    void SetUp() override {
        // The NET shape is created first and left out of every count and change list.
        drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        rect = drawing.CreateShape("REC", "R", 10, 10);
        point = drawing.CreateShape("DOT", "P", 100, 10);
        kem = drawing.CreateShape("KEM", "KEM.1", 200, 10);
    }
    // Builds a counter only from the listed shapes, so each test chooses which kinds are being
    // edited.
    static TShapeCounter Count(std::initializer_list<TCadShape*> shapes) {
        TShapeCounter c;
        for (TCadShape* s : shapes)
            c.Add(*s);
        return c;
    }

    ComponentDrawing drawing;
    TCadShape* rect = nullptr;
    TCadShape* point = nullptr;
    TCadShape* kem = nullptr;
};

TEST_F(RectanglePointCatchment, PagesFollowTheKindsBeingEdited) {
    // A single rectangle, with the second argument true, gets the fill, line, text and coordinate
    // pages but no arrow box or picture page.
    const TGraphicLayout r = GraphicLayoutFor(Count({rect}), true);
    EXPECT_TRUE(r.FillGroup && r.LinesPage && r.TextPage && r.TextField && r.CoordinatesPage);
    EXPECT_FALSE(r.ArrowBox || r.PicturePage);

    const TGraphicLayout k = GraphicLayoutFor(Count({kem}), true);
    EXPECT_FALSE(k.LinesPage || k.FillGroup || k.TextField);
    EXPECT_TRUE(k.TextPage); // the font of a component

    // With three kinds and false, the coordinates page is dropped, and the arrow box appears once
    // a point is among the shapes.
    const TGraphicLayout all = GraphicLayoutFor(Count({rect, point, kem}), false);
    EXPECT_TRUE(all.ArrowBox && all.FillGroup && all.LinesPage);
    EXPECT_FALSE(all.CoordinatesPage);
    // Two shapes with a pen: width and colour have no common value; one closed figure does.
    EXPECT_FALSE(all.LineCommon);
    EXPECT_TRUE(all.FillCommon && all.ArrowCommon && all.TextCommon);
}

TEST_F(RectanglePointCatchment, FontsReachEveryKindColoursAndPatternsOnlyGraphics) {
    // The catchment's brush and pen are saved so the test can show later that colour and pattern
    // changes skip it.
    const TBrush kemBrush = kem->Brush;
    const TPen kemPen = kem->Pen;
    TGraphicChanges changes;
    TFont big;
    big.SetSize(14);
    changes.Font = big;
    changes.FillColor = clLime;
    changes.FillPattern = TBrushStyle::Cross;
    changes.LineColor = clBlue;
    changes.LineWidth = 3;
    // Arrow set to false reaches only the point, so the rectangle's arrow flag stays true.
    changes.Arrow = false;
    changes.Text = "Hallo";
    ApplyGraphicChanges(changes, {rect, point, kem});
    for (TCadShape* s : {rect, point, kem})
        EXPECT_EQ(s->Font, big) << s->Name;
    EXPECT_EQ(rect->Brush, (TBrush{clLime, TBrushStyle::Cross}));
    EXPECT_EQ(rect->Pen.Width, 3);
    EXPECT_EQ(rect->Pen.Color, clBlue);
    EXPECT_EQ(rect->Val, "Hallo");
    EXPECT_TRUE(rect->LinkArrow); // only points take the arrow
    EXPECT_FALSE(point->LinkArrow);
    EXPECT_EQ(kem->Brush, kemBrush);
    EXPECT_EQ(kem->Pen, kemPen);
    EXPECT_NE(kem->Val, "Hallo");
}

TEST_F(RectanglePointCatchment, UnchangedItemsStayAndATypedCoordinateThatIsNoNumberKeepsItsValue) {
    const TPen pen = rect->Pen;
    const TBrush brush = rect->Brush;
    const double y2 = rect->Y2;
    // Default-constructed changes leave the pen and brush as they were.
    ApplyGraphicChanges({}, {rect});
    EXPECT_EQ(rect->Pen, pen);
    EXPECT_EQ(rect->Brush, brush);

    // Coordinates use a comma as the decimal separator and a dot as the thousands separator, so
    // "12,5" gives 12.5 and "1.000,25" gives 1000.25. The texts "abc" and "" leave X1 at 10 and Y2
    // unchanged.
    ApplyCoordinateTexts(*rect, "abc", "12,5", "1.000,25", "");
    EXPECT_DOUBLE_EQ(rect->X1, 10);
    EXPECT_DOUBLE_EQ(rect->Y1, 12.5);
    EXPECT_DOUBLE_EQ(rect->X2, 1000.25);
    EXPECT_DOUBLE_EQ(rect->Y2, y2);
}

} // namespace
} // namespace quelmo
