/*
 * Pins down the standard shape registry: which codes it creates, that each kind is found by code
 * or class name in any letter case, and the size, alignment, label and pen defaults a new shape
 * gets. It also fixes the default brushes of many kinds and the arc start and end points. The
 * kKinds and kDrawings tables drive parameterized suites that paint each kind on a recording
 * canvas and count body parts, pictures, labels and handle squares. A last group checks
 * FormatTextValue, which applies a single plain %s directive to a value and otherwise shows the
 * bare value.
 */
#include "schematic/component_shapes.h"
#include "schematic/drawing.h"
#include "schematic/line_shapes.h"
#include "schematic/poly_shapes.h"
#include "schematic/recording_canvas.h"
#include "schematic/shape_kinds.h"
#include "schematic/shape_registry.h"
#include "schematic/text_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace quelmo {
namespace {

// ---- the class tree: codes, class names and defaults

struct KindDefaults {
    const char* code;
    const char* className;
    // Expected result of IsHydrological() for a shape of this kind.
    bool hydrological;
    double width; // world, from X1
    double height;
    // Expected Ausrichtung of a new shape. The rows show 6 for the graphic kinds and 9 for TEX and
    // the hydrological kinds.
    int ausrichtung;
    // Expected TextPos of a new shape. The rows give 12 for most hydrological kinds and 0
    // otherwise.
    int textPos;
};

// One row per creatable kind; HoldsExactlyTheCreatableKinds compares the registry against these
// codes, so a kind added to the registry needs a row here. A width and height of 0 mean that X2
// and Y2 start equal to X1 and Y1.
const KindDefaults kKinds[] = {
    {"LIN", "TCadLIN", false, 0, 0, 6, 0},     {"Arc", "TCadArc", false, 50, 50, 6, 0},
    {"Cho", "TCadChord", false, 50, 50, 6, 0}, {"PIE", "TCadPIE", false, 100, 100, 6, 0},
    {"REC", "TCadREC", false, 50, 50, 6, 0},   {"RRE", "TCadRRE", false, 0, 0, 6, 0},
    {"RAU", "TCadRAU", false, 0, 0, 6, 0},     {"YON", "TCadYON", false, 0, 0, 6, 0},
    {"IMP", "TCadIMP", false, 385, 154, 6, 0}, {"CIR", "TCadCIR", false, 0, 0, 6, 0},
    {"BMP", "TCadBMP", false, 0, 0, 6, 0},     {"POL", "TCadPOL", false, 0, 0, 6, 0},
    {"POG", "TCadPOG", false, 0, 0, 6, 0},     {"TEX", "TCadTEX", false, 0, 0, 9, 0},
    {"Dim", "TCadDim", false, 0, 0, 6, 0},     {"DOT", "TCadDOT", false, 12, 12, 6, 0},
    {"RU", "TCadRU", true, 50, 50, 9, 12},     {"RUB", "TCadRUB", true, 70, 50, 9, 12},
    {"RKB", "TCadRKB", true, 70, 50, 9, 12},   {"VFL", "TCadVFL", true, 50, 50, 9, 12},
    {"VBE", "TCadVBE", true, 50, 50, 9, 12},   {"VMU", "TCadVMU", true, 50, 50, 9, 12},
    {"VRI", "TCadVRI", true, 50, 50, 9, 12},   {"VSC", "TCadVSC", true, 50, 50, 9, 12},
    {"OMA", "TCadOMA", true, 70, 50, 9, 12},   {"EST", "TCadEST", true, 50, 20, 9, 12},
    {"KEM", "TCadKEM", true, 50, 50, 9, 12},   {"KES", "TCadKES", true, 50, 50, 9, 12},
    {"KER", "TCadKER", true, 50, 50, 9, 12},   {"AEO", "TCadAEO", true, 50, 50, 9, 12},
    {"AEK", "TCadAEK", true, 50, 50, 9, 12},   {"REG", "TCadREG", true, 50, 50, 9, 12},
    {"CON", "TCadCON", true, 12, 12, 9, 0},    {"KLG", "TCadKLG", true, 50, 50, 9, 12},
    {"NET", "TCadNET", true, 0, 0, 9, 12},
};

// The lambda takes an unsigned char because std::tolower on a negative char value is undefined
// behaviour.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

TEST(ShapeRegistry, HoldsExactlyTheCreatableKinds) {
    std::vector<std::string> codes = StandardShapeKinds().Codes();
    std::vector<std::string> expected;
    for (const auto& k : kKinds)
        expected.push_back(k.code);
    // Both lists are sorted so that the check does not depend on the order in which Codes()
    // returns them.
    std::sort(codes.begin(), codes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(codes, expected);
}

class EveryKind : public ::testing::TestWithParam<KindDefaults> {};

TEST_P(EveryKind, IsCreatedByCodeInAnyCaseAndByClassNameWithItsDefaults) {
    const KindDefaults& k = GetParam();
    const TShapeRegistry& kinds = StandardShapeKinds();
    // Each kind is looked up four ways, for example "Arc", "arc", "TCadArc" and "tcadarc", and
    // KindCode() must give the table's spelling every time.
    for (const std::string& key :
         {std::string(k.code), Lower(k.code), std::string(k.className), Lower(k.className)}) {
        SCOPED_TRACE(key);
        auto s = kinds.Create(key);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->KindCode(), k.code);
        EXPECT_EQ(s->IsHydrological(), k.hydrological);
    }
    TCadModel model(&kinds);
    // A fractional and negative start shows that the default size is added exactly. A REC at
    // (10.25, −3.5) must end at X2 = 60.25 and Y2 = 46.5.
    TCadShape* s = model.CreateShape(k.code, "S", 10.25, -3.5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->X1, 10.25);
    EXPECT_EQ(s->Y1, -3.5);
    EXPECT_EQ(s->X2, 10.25 + k.width);
    EXPECT_EQ(s->Y2, -3.5 + k.height);
    EXPECT_EQ(s->Ausrichtung, k.ausrichtung);
    EXPECT_EQ(s->TextPos, k.textPos);
    EXPECT_EQ(s->Pen.Width, 1);
    // A copy made through the prototype is of the same kind again.
    EXPECT_EQ(s->CreateNew()->KindCode(), k.code);
}

// The name generator ends each instance name with the kind code, so a failure names its kind.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const auto& row) { return std::string(row.param.code); });

TEST(ShapeRegistry, UnknownKindsAndAbstractClassesAreNotCreated) {
    const TShapeRegistry& kinds = StandardShapeKinds();
    // Besides unknown text and the empty key, the list holds a bare class prefix and "tcadcho",
    // which joins the class prefix to the code "Cho" and must not resolve to TCadChord.
    for (const char* key : {"XYZ", "", "TCad", "M3S", "EBW", "KEZ", "VER", "M3E", "tcadcho"})
        EXPECT_EQ(kinds.Create(key), nullptr) << key;
}

TEST(ShapeRegistry, DefaultLooksOfTheKinds) {
    const TShapeRegistry& kinds = StandardShapeKinds();
    // Only kinds whose default brush is pinned down appear here; the checks after the loop cover
    // other single properties.
    const struct {
        const char* code;
        TColor brush;
        TBrushStyle style;
    } looks[] = {
        {"RU", clYellow, TBrushStyle::Solid},   {"RUB", clYellow, TBrushStyle::Solid},
        {"RKB", clSkyBlue, TBrushStyle::Solid}, {"VFL", clAqua, TBrushStyle::Solid},
        {"OMA", clGreen, TBrushStyle::Solid},   {"EST", clSkyBlue, TBrushStyle::Solid},
        {"KEM", clYellow, TBrushStyle::Solid},  {"KES", clRed, TBrushStyle::Solid},
        {"KER", clSkyBlue, TBrushStyle::Solid}, {"AEO", clGreen, TBrushStyle::Solid},
        {"AEK", clAqua, TBrushStyle::Solid},    {"REG", clWhite, TBrushStyle::Solid},
        {"KLG", clGreen, TBrushStyle::Solid},   {"CON", clWhite, TBrushStyle::Clear},
        {"POG", clSilver, TBrushStyle::Solid},  {"YON", clWhite, TBrushStyle::Solid},
        {"TEX", clWhite, TBrushStyle::Clear},   {"REC", clWhite, TBrushStyle::Clear},
        {"IMP", clWhite, TBrushStyle::Solid},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.code);
        auto s = kinds.Create(l.code);
        EXPECT_EQ(s->Brush.Color, l.brush);
        EXPECT_EQ(s->Brush.Style, l.style);
    }
    EXPECT_EQ(kinds.Create("DOT")->Val, "+");
    EXPECT_EQ(kinds.Create("DOT")->Pen.Color, clGray);
    EXPECT_EQ(kinds.Create("BMP")->Pen.Style, TPenStyle::DashDot);
    EXPECT_FALSE(kinds.Create("NET")->Visible);
    EXPECT_EQ(kinds.Create("REC")->Pen.Style, TPenStyle::InsideFrame);
    const std::pair<const char*, int> pictograms[] = {
        {"VFL", 70}, {"VBE", 71}, {"VMU", 72}, {"VRI", 73}, {"VSC", 74}};
    // The reference dynamic_cast throws std::bad_cast if the kind is not a TCadVERSICKERUNG, which
    // gtest reports as a failure.
    for (auto [code, index] : pictograms)
        EXPECT_EQ(dynamic_cast<TCadVERSICKERUNG&>(*kinds.Create(code)).PictogramIndex, index);
}

TEST(ShapeRegistry, ArcKindsTakeTheirRadialPointsFromTheBox) {
    TCadModel model(&StandardShapeKinds());
    // An Arc at (10, 20) has the default 50 × 50 box up to (60, 70). Its start is (X2, Y1) = (60,
    // 20) and its end is (X2, Y2) = (60, 70).
    auto* arc = static_cast<TCadArc*>(model.CreateShape("Arc", "A", 10, 20));
    EXPECT_EQ(arc->StartX, 60);
    EXPECT_EQ(arc->StartY, 20);
    EXPECT_EQ(arc->EndX, 60);
    EXPECT_EQ(arc->EndY, 70);
    // A PIE's default box is 100 × 100, from (10, 20) to (110, 120). Its start (10, 70) is the
    // middle of the left edge and its end (60, 120) is the middle of the top edge.
    auto* pie = static_cast<TCadArc*>(model.CreateShape("PIE", "P", 10, 20));
    EXPECT_EQ(pie->StartX, 10);
    EXPECT_EQ(pie->StartY, 70);
    EXPECT_EQ(pie->EndX, 60);
    EXPECT_EQ(pie->EndY, 120);
}

// ---- drawing every kind through the recording canvas

struct OpCount {
    TCanvasOp op;
    int count; // of this operation, handle squares not counted; -1: not looked at
};
// A count of −1 skips the check, and the op of such an entry is never read. A count of 0 instead
// asserts that the operation is absent, as for CON's polygons.
constexpr OpCount kNone{TCanvasOp::Line, -1};

struct KindDrawing {
    const char* code;
    OpCount body;
    OpCount more;       // a second part of the body
    const char* bitmap; // a picture the body shows, or nullptr
    // Whether the shape's name "Probe" is drawn as text.
    bool label;
    // Number of 8 × 8 handle squares expected while the shape is selected.
    int handles;
};

// Hydrological kinds wider than 13 add a port circle at inlet and outlet and a flow arrow;
// storage kinds add ports at both overflows.
const KindDrawing kDrawings[] = {
    {"LIN", {TCanvasOp::Line, 1}, kNone, nullptr, true, 2},
    {"Arc", {TCanvasOp::Arc, 1}, kNone, nullptr, true, 2},
    {"Cho", {TCanvasOp::Chord, 1}, kNone, nullptr, true, 2},
    {"PIE", {TCanvasOp::Pie, 1}, kNone, nullptr, true, 2},
    {"REC", {TCanvasOp::Rectangle, 1}, kNone, nullptr, true, 4},
    {"RRE", {TCanvasOp::RoundRect, 1}, kNone, nullptr, true, 4},
    {"RAU", {TCanvasOp::Polygon, 1}, kNone, nullptr, true, 4},
    {"YON", {TCanvasOp::Rectangle, 3}, kNone, nullptr, true, 4},
    {"IMP", {TCanvasOp::Rectangle, 1}, {TCanvasOp::Line, 2}, nullptr, true, 0},
    {"CIR", {TCanvasOp::Ellipse, 1}, kNone, nullptr, true, 4},
    {"BMP", {TCanvasOp::Rectangle, 1}, kNone, "Bild1", true, 4},
    {"POL", {TCanvasOp::Polyline, 1}, kNone, nullptr, true, 3},
    {"POG", {TCanvasOp::Polygon, 1}, kNone, nullptr, true, 3},
    {"TEX", {TCanvasOp::Text, 1}, kNone, nullptr, false, 0},
    {"Dim", {TCanvasOp::Line, 3}, {TCanvasOp::Polygon, 2}, nullptr, true, 2},
    {"DOT", {TCanvasOp::Line, 2}, kNone, nullptr, true, 0},
    {"RU", {TCanvasOp::Rectangle, 1}, {TCanvasOp::Line, 1}, nullptr, true, 0},
    {"RUB", {TCanvasOp::Rectangle, 3}, {TCanvasOp::Ellipse, 4}, nullptr, true, 0},
    {"RKB", {TCanvasOp::Rectangle, 3}, {TCanvasOp::Ellipse, 4}, nullptr, true, 0},
    {"OMA", {TCanvasOp::Rectangle, 3}, {TCanvasOp::Ellipse, 4}, nullptr, true, 0},
    {"VFL", {TCanvasOp::Rectangle, 1}, kNone, "Pictogram70", true, 0},
    {"VBE", {TCanvasOp::Rectangle, 1}, kNone, "Pictogram71", true, 0},
    {"VMU", {TCanvasOp::Rectangle, 1}, kNone, "Pictogram72", true, 0},
    {"VRI", {TCanvasOp::Rectangle, 1}, kNone, "Pictogram73", true, 0},
    {"VSC", {TCanvasOp::Rectangle, 1}, kNone, "Pictogram74", true, 0},
    {"EST", {TCanvasOp::Rectangle, 1}, {TCanvasOp::Line, 2}, nullptr, true, 0},
    {"KEM", {TCanvasOp::Polygon, 2}, {TCanvasOp::Ellipse, 2}, nullptr, true, 0},
    {"KES", {TCanvasOp::Polygon, 2}, {TCanvasOp::Ellipse, 2}, nullptr, true, 0},
    {"KER", {TCanvasOp::Polygon, 2}, {TCanvasOp::Ellipse, 2}, nullptr, true, 0},
    {"AEO", {TCanvasOp::Polygon, 2}, {TCanvasOp::Ellipse, 2}, nullptr, true, 0},
    {"AEK", {TCanvasOp::Polygon, 2}, {TCanvasOp::Ellipse, 2}, nullptr, true, 0},
    {"REG", {TCanvasOp::Rectangle, 1}, {TCanvasOp::Ellipse, 1}, "REGEN", true, 0},
    {"CON", {TCanvasOp::Ellipse, 1}, {TCanvasOp::Polygon, 0}, nullptr, true, 0},
    {"KLG", {TCanvasOp::Ellipse, 3}, {TCanvasOp::Polygon, 1}, nullptr, true, 0},
    {"NET", {TCanvasOp::Rectangle, 0}, kNone, nullptr, false, 0},
};

// One shape of the kind, 60 × 40 where the kind has no size of its own, selected in a drawing
// shown at zoom 1 with the origin at the lower-left corner.
class KindDrawsItself : public ::testing::TestWithParam<KindDrawing> {
protected:
    // Zoom 1 and origin 0 make screen X equal world X, so the 8-pixel handle squares and the shape
    // coordinates can be compared directly.
    void SetUp() override {
        view.Zoom = 1;
        view.OrgX = 0;
        view.OrgY = 0;
        view.Width = 800;
        view.Height = 600;
        model.SetView(&view);
        model.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0);
        shape = model.CreateShape(GetParam().code, "Probe", 100, 100);
        // Kinds without a default size would have zero extent, so they get the box (100, 100) to
        // (160, 140).
        if (shape->Width() == 0 && shape->Height() == 0) {
            shape->X2 = 160;
            shape->Y2 = 140;
        }
        // Shapes that are TCadPOL get three points inside the box; the table expects three handles
        // for POL.
        if (auto* pol = dynamic_cast<TCadPOL*>(shape))
            pol->Points = {{100, 100}, {130, 140}, {160, 100}};
        // Every kind gets TextPos 12, whatever its own default.
        shape->TextPos = 12;
        model.Select(shape);
    }
    // Handles are recognised only by their 8 × 8 size, so a body rectangle of exactly that size
    // would also count as a handle.
    int HandleSquares() const {
        return int(std::count_if(canvas.Calls().begin(), canvas.Calls().end(), [](const auto& c) {
            return c.Op == TCanvasOp::Rectangle && c.Rect.Right - c.Rect.Left == 8 &&
                   c.Rect.Bottom - c.Rect.Top == 8;
        }));
    }
    // Handle squares are subtracted only from the Rectangle count, because they are recognised as
    // rectangles.
    int BodyCount(TCanvasOp op) const {
        const int all = int(canvas.Count(op));
        return op == TCanvasOp::Rectangle ? all - HandleSquares() : all;
    }

    TCadView view;
    TCadModel model{&StandardShapeKinds()};
    TCadShape* shape = nullptr;
    TRecordingCanvas canvas;
};

TEST_P(KindDrawsItself, BodyLabelAndHandles) {
    const KindDrawing& k = GetParam();
    // The code is a const char*, so it is wrapped in std::string to compare text rather than
    // pointers.
    if (k.code == std::string("NET"))
        shape->Visible = true; // never drawn, even when shown
    model.Paint(canvas);
    EXPECT_EQ(BodyCount(k.body.op), k.body.count);
    if (k.more.count >= 0) {
        EXPECT_EQ(BodyCount(k.more.op), k.more.count);
    }
    if (k.bitmap) {
        const auto it = std::find_if(canvas.Calls().begin(), canvas.Calls().end(),
                                     [](const auto& c) { return c.Op == TCanvasOp::Bitmap; });
        ASSERT_NE(it, canvas.Calls().end());
        EXPECT_EQ(it->Text, k.bitmap);
    }
    // TEX and NET are the two kinds whose rows expect no label, even though each shape is named
    // "Probe".
    EXPECT_EQ(canvas.DrewText("Probe"), k.label);
    EXPECT_EQ(HandleSquares(), k.handles);
}

TEST_P(KindDrawsItself, UnselectedShowsNoHandles) {
    // SetUp selected the shape, so it is deselected before painting.
    model.DeselectAll();
    model.Paint(canvas);
    EXPECT_EQ(HandleSquares(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindDrawsItself, ::testing::ValuesIn(kDrawings),
                         [](const auto& row) { return std::string(row.param.code); });

// ---- text formats read from files

struct FormatCase {
    const char* name;
    const char* format;
    const char* shown;
};

class TextFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormat, OnlyOneStringDirectiveIsApplied) {
    EXPECT_EQ(FormatTextValue(GetParam().format, "Wert"), GetParam().shown);
}

// Formats that are not handled show the bare value "Wert". These include extra or non-string
// directives, a precision, a star width, a lone % and a very large width. "%2s" shows the whole
// value because a width below the length pads nothing.
const FormatCase kFormats[] = {
    {"Plain", "%s", "Wert"},
    {"Width", "%6s", "  Wert"},
    {"LeftAligned", "%-6s|", "Wert  |"},
    {"Surrounded", "Q = %s l/s", "Q = Wert l/s"},
    {"PercentSign", "%s %%", "Wert %"},
    {"WidthBelowLength", "%2s", "Wert"},
    {"NumberDirective", "%d", "Wert"},
    {"TwoDirectives", "%s%s", "Wert"},
    {"PointerDirective", "%p %s", "Wert"},
    {"WriteDirective", "%n", "Wert"},
    {"Precision", "%.2s", "Wert"},
    {"StarWidth", "%*s", "Wert"},
    {"LonePercent", "abc %", "Wert"},
    {"HugeWidth", "%99999s", "Wert"},
    {"NoDirective", "fest", "Wert"},
    {"Empty", "", "Wert"},
};

INSTANTIATE_TEST_SUITE_P(Formats, TextFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& row) { return std::string(row.param.name); });

// "Maß" is three characters but four bytes in UTF-8. A width of 5 therefore adds two blanks, not
// one.
TEST(TextFormat, WidthCountsCharactersNotBytes) {
    EXPECT_EQ(FormatTextValue("%5s", "Maß"), "  Maß");
}

} // namespace
} // namespace quelmo
