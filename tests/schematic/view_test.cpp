/*
 * Tests TCadView: the mapping between world and screen coordinates, its setters' range checks and
 * change notification, and zooming to the extents. It also checks the export frame and export
 * painting, and the zoom levels at which grid dots and lines appear. A last test covers TFont's
 * conversion between size and pixel height and the letter form of font styles.
 */
#include "schematic/drawing.h"
#include "schematic/recording_canvas.h"
#include "schematic/shape_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmo {
namespace {

TEST(View, MapsWorldAndScreenWithTheYAxisTurned) {
    TCadView v;
    v.Zoom = 2;
    v.OrgX = 10;
    v.OrgY = 20;
    v.Height = 300;
    // ToScreenX(15) = (15 − 10) × 2 = 10, and ToScreenY(25) = 300 − (25 − 20) × 2 = 290, because
    // screen Y runs downward.
    EXPECT_EQ(v.ToScreenX(15), 10);
    EXPECT_EQ(v.ToScreenY(25), 290);
    EXPECT_EQ(v.ToWorldX(10), 15);
    EXPECT_EQ(v.ToWorldY(290), 25);
    // Halves round to even.
    EXPECT_EQ(v.ToScreenX(11.25), 2);
    EXPECT_EQ(v.ToScreenX(11.75), 4);
}

TEST(View, SettersIgnoreValuesOutOfRangeAndKeepTheGridSpacingsOrdered) {
    TCadView v;
    int changes = 0;
    v.OnChange = [&] { ++changes; };
    // Rejected values and a value equal to the current zoom leave Zoom unchanged and do not call
    // OnChange.
    v.SetZoom(0);
    v.SetZoom(1e6);
    v.SetZoom(0.9); // unchanged
    EXPECT_EQ(v.Zoom, 0.9);
    EXPECT_EQ(changes, 0);
    v.SetZoom(2);
    EXPECT_EQ(changes, 1);
    // A major spacing below the minor one pulls the minor spacing down to it. A minor spacing
    // above the major one pushes the major spacing up.
    v.SetGridMajor(10); // below the minor spacing of 20
    EXPECT_EQ(v.GridMinor, 10);
    v.SetGridMinor(50);
    EXPECT_EQ(v.GridMajor, 50);
    v.SetGridMajor(-1);
    v.SetGridMinor(1e7);
    EXPECT_EQ(v.GridMajor, 50);
    EXPECT_EQ(v.GridMinor, 50);
}

// One 50 × 50 rectangle at (100, 200) in a drawing.
class OneBox : public ::testing::Test {
protected:
    void SetUp() override {
        model.SetView(&view);
        model.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        box = model.CreateShape("REC", "R", 100, 200);
    }
    TCadView view;
    TCadModel model{&StandardShapeKinds()};
    TCadShape* box = nullptr;
};

TEST_F(OneBox, ZoomToExtentsFillsNinetyPercentAndCentres) {
    view.Width = 500;
    view.Height = 300;
    view.ZoomToExtents(model, false);
    // Height limits the zoom: 0.9 × 300 / 50 = 5.4 is below 0.9 × 500 / 50 = 9. The origin then
    // places the 50-unit box in the middle of the visible 500 / 5.4 by 300 / 5.4 world units.
    EXPECT_DOUBLE_EQ(view.Zoom, 0.9 * 300 / 50);
    EXPECT_DOUBLE_EQ(view.OrgX, 100 - (500 / view.Zoom - 50) / 2);
    EXPECT_DOUBLE_EQ(view.OrgY, 200 - (300 / view.Zoom - 50) / 2);
}

TEST_F(OneBox, AnExportHasAMarginOfFiftyAndAFrameAndLeavesTheViewAsItWas) {
    box->X2 = 300; // the drawing spans 200 × 100
    box->Y2 = 300;
    view.Zoom = 1;
    view.ShowGrid = false;
    const TExportFrame f = view.ExportFrame(model, false);
    // The 200 × 100 drawing plus a 50 margin on each side gives 300 × 200 at zoom 1. The frame
    // origin is (100 − 50, 200 − 50) = (50, 150).
    EXPECT_EQ(f.Width, 300);
    EXPECT_EQ(f.Height, 200);
    EXPECT_EQ(f.OrgX, 50);
    EXPECT_EQ(f.OrgY, 150);

    TRecordingCanvas canvas;
    view.PaintExport(canvas, model, f);
    const auto& last = canvas.Calls().back();
    EXPECT_EQ(last.Op, TCanvasOp::Rectangle);
    // The frame is drawn last, from (0, 0) to one pixel inside the 300 × 200 export.
    EXPECT_EQ(last.Rect, (TRect{0, 0, 299, 199}));
    EXPECT_EQ(last.Pen.Color, clBlack);
    EXPECT_EQ(last.Brush.Style, TBrushStyle::Clear);
    // The origin marker is drawn although the grid is off: six red strokes.
    int red = 0;
    for (const auto& c : canvas.Calls())
        red += c.Op == TCanvasOp::Line && c.Pen.Color == clRed;
    EXPECT_EQ(red, 6);
    // The box lies 50 pixels in from the lower-left corner.
    const auto rect = std::find_if(canvas.Calls().begin(), canvas.Calls().end(),
                                   [](const auto& c) { return c.Op == TCanvasOp::Rectangle; });
    // Screen X is 100 − 50 = 50 and 300 − 50 = 250. Screen Y is 200 − (200 − 150) = 150 and 200 −
    // (300 − 150) = 50.
    EXPECT_EQ(rect->Rect, (TRect{50, 150, 250, 50}));
    // After PaintExport the view keeps these sizes and origin rather than the export frame's, and
    // it stays attached to the model.
    EXPECT_EQ(view.Width, 200);
    EXPECT_EQ(view.Height, 100);
    EXPECT_EQ(view.OrgX, -10);
    EXPECT_EQ(model.AttachedView(), &view);
}

TEST_F(OneBox, AnEmptyDrawingExportsTheMarginAroundTheOrigin) {
    // With the box gone, only the two 50 margins are left: 100 × 100 around the origin.
    model.DeleteShape(box);
    view.Zoom = 1;
    const TExportFrame f = view.ExportFrame(model, false);
    EXPECT_EQ(f.Width, 100);
    EXPECT_EQ(f.Height, 100);
    EXPECT_EQ(f.OrgX, -50);
}

struct GridCase {
    const char* name;
    double zoom;
    bool dots;
    bool lines;
};

class Grid : public ::testing::TestWithParam<GridCase> {};

// Dots need 20 × zoom to round above 10, lines 100 × zoom to round to 3 or more.
TEST_P(Grid, AppearsOnlyWhereItsSpacingIsWideEnough) {
    TCadView v;
    v.Zoom = GetParam().zoom;
    TRecordingCanvas canvas;
    v.PaintBackground(canvas);
    EXPECT_EQ(canvas.Count(TCanvasOp::Pixel) > 0, GetParam().dots);
    EXPECT_EQ(canvas.Count(TCanvasOp::Line) > 0, GetParam().lines);
    // With ShowGrid off, neither dots nor lines are drawn at any zoom.
    v.ShowGrid = false;
    canvas.Clear();
    v.PaintBackground(canvas);
    EXPECT_EQ(canvas.Count(TCanvasOp::Pixel) + canvas.Count(TCanvasOp::Line), 0u);
}

// Dots: 20 × 0.525 = 10.5 rounds to 10, which is not above 10, while 20 × 0.526 = 10.52 gives 11.
// Lines: 100 × 0.025 = 2.5 rounds to 2, while 100 × 0.03 gives 3.
const GridCase kGrids[] = {
    {"DotsAtHalfRoundedDown", 0.525, false, true},
    {"DotsAboveIt", 0.526, true, true},
    {"LinesAtHalfRoundedDown", 0.025, false, false},
    {"LinesAtThreePixels", 0.03, false, true},
};

INSTANTIATE_TEST_SUITE_P(Zooms, Grid, ::testing::ValuesIn(kGrids),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Graphics, FontSizesRoundTripThroughPixelsAndStylesThroughLetters) {
    TFont f;
    // A default height of 11 pixels corresponds to size 8, and size 12 corresponds to 16 pixels.
    EXPECT_EQ(f.Height, 11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(12);
    EXPECT_EQ(f.Height, 16);
    EXPECT_EQ(f.Size(), 12);
    // Bold becomes "b" and strike-out "s"; reading "ui" gives italic and underline in either order
    // of letters.
    EXPECT_EQ(FontStyleLetters(fsBold | fsStrikeOut), "bs");
    EXPECT_EQ(FontStyleFromLetters("ui"), fsItalic | fsUnderline);
}

} // namespace
} // namespace quelmo
