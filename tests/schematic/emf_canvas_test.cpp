/*
 * Checks the enhanced metafile bytes that TEmfCanvas writes by parsing them back. U32 and I32 read
 * little-endian words, Walk splits the buffer into records using their size fields, and OfType
 * filters those records by type, so each test can read fields at fixed offsets from a record's
 * start. Every test draws on a fresh canvas, calls Bytes once and then inspects the result.
 * FixedMeasure gives predictable text widths, so the advances in a text record can be checked
 * exactly.
 */
#include "schematic/emf_canvas.h"

#include "schematic/drawing.h"
#include "schematic/shape_kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quelmo {
namespace {

// Five pixels a character, the font's height high.
TSize FixedMeasure(const TFont& font, std::string_view text) {
    // The text test expects four advances of 5 for "Grün", so the count is of characters, not of
    // the five bytes in its UTF-8 form.
    return {int(CharacterCount(text)) * 5, font.Height};
}

// One record as found by Walk: its type word, where it starts, and the byte length read from its
// second word. The tests add their field offsets to at.
struct EmfRecord {
    std::uint32_t type;
    std::size_t at; // offset of the record in the file
    std::uint32_t size;
};

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Assembles the word least significant byte first, as EMF stores it. There is no bounds check,
    // so callers must keep at + 4 within the buffer.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Reinterprets the same bits as signed, for values that may be negative, such as the font
    // height of -12.
    return std::int32_t(U32(b, at));
}

// Walks the records; fails the test when a size leaves the file or breaks the alignment.
std::vector<EmfRecord> Walk(const std::vector<std::uint8_t>& b) {
    std::vector<EmfRecord> records;
    std::size_t at = 0;
    // Reading the type and size words needs eight bytes. A shorter tail ends the loop and is then
    // caught by the final check.
    while (at + 8 <= b.size()) {
        const EmfRecord r{U32(b, at), at, U32(b, at + 4)};
        EXPECT_GE(r.size, 8u);
        EXPECT_EQ(r.size % 4, 0u);
        // A size under 8 would never move at forward, and a size reaching past the end would read
        // outside the buffer, so either case stops the walk.
        if (r.size < 8 || at + r.size > b.size()) {
            ADD_FAILURE() << "record at " << at << " runs past the end";
            break;
        }
        records.push_back(r);
        at += r.size;
    }
    // The record sizes must add up to the buffer length exactly, with no trailing bytes.
    EXPECT_EQ(at, b.size());
    return records;
}

std::vector<EmfRecord> OfType(const std::vector<EmfRecord>& all, std::uint32_t type) {
    std::vector<EmfRecord> found;
    for (const EmfRecord& r : all)
        if (r.type == type)
            found.push_back(r);
    return found;
}

TEST(EmfCanvas, HeaderCountsBytesAndRecordsAndTheFileEndsWithTheEndRecord) {
    TEmfCanvas canvas(300, 200, FixedMeasure);
    canvas.Line({0, 0}, {10, 10});
    const std::vector<std::uint8_t> bytes = canvas.Bytes();
    const std::vector<EmfRecord> records = Walk(bytes);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().type, 1u);
    EXPECT_EQ(records.front().size, 108u);
    // The header's signature sits 40 bytes in. Offset 48 holds the file's total size and offset 52
    // its record count, and both must match what Walk found.
    EXPECT_EQ(std::memcmp(bytes.data() + 40, " EMF", 4), 0);
    EXPECT_EQ(U32(bytes, 48), bytes.size());
    EXPECT_EQ(U32(bytes, 52), records.size());
    // The picture's bounds in pixels, and its frame at 96 per inch in 1/100 mm.
    EXPECT_EQ(I32(bytes, 16), 299);
    EXPECT_EQ(I32(bytes, 20), 199);
    // 300 pixels at 96 per inch give 300 * 2540 / 96 = 7937 in integer division, less one for the
    // inclusive right edge, as with 299 above.
    EXPECT_EQ(I32(bytes, 32), 300 * 2540 / 96 - 1);
    // Type 14 is the end record, 20 bytes long.
    EXPECT_EQ(records.back().type, 14u);
    EXPECT_EQ(records.back().size, 20u);
}

TEST(EmfCanvas, FiguresThroughBothCornersAndObjectsMadeOncePerLook) {
    TEmfCanvas canvas(100, 100, FixedMeasure);
    canvas.Brush = {clRed, TBrushStyle::Solid};
    // The rectangle is given with its corners reversed, (30, 40) before (10, 20). The record holds
    // them in order, from 10, 20 to 31, 41.
    canvas.Rectangle({30, 40, 10, 20});
    canvas.Line({0, 0}, {5, 5});
    canvas.Line({5, 5}, {9, 9});
    canvas.Pen.Color = clBlue;
    canvas.Line({0, 9}, {9, 0});
    const std::vector<std::uint8_t> b = canvas.Bytes();
    const std::vector<EmfRecord> all = Walk(b);

    // The box starts 8 bytes into a rectangle record, in the order left, top, right, bottom.
    const std::vector<EmfRecord> rects = OfType(all, 43);
    ASSERT_EQ(rects.size(), 1u);
    // GDI leaves out the right and bottom edge, so the box reaches one pixel further.
    EXPECT_EQ(I32(b, rects[0].at + 8), 10);
    EXPECT_EQ(I32(b, rects[0].at + 12), 20);
    EXPECT_EQ(I32(b, rects[0].at + 16), 31);
    EXPECT_EQ(I32(b, rects[0].at + 20), 41);

    const std::vector<EmfRecord> brushes = OfType(all, 39);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(U32(b, brushes[0].at + 12), 0u);    // solid
    EXPECT_EQ(U32(b, brushes[0].at + 16), clRed); // 0x00BBGGRR, as GDI keeps colours

    const std::vector<EmfRecord> pens = OfType(all, 38);
    ASSERT_EQ(pens.size(), 2u); // black for the rectangle and two lines, then blue
    EXPECT_EQ(U32(b, pens[0].at + 24), clBlack);
    EXPECT_EQ(U32(b, pens[1].at + 24), clBlue);
    EXPECT_EQ(OfType(all, 40).size(), 1u); // the black pen is deleted once
    // There are three records of type 54, as many as there are Line calls. The two black lines
    // share one pen.
    EXPECT_EQ(OfType(all, 54).size(), 3u);
}

TEST(EmfCanvas, TextsCarryTheirCharactersAndAdvances) {
    TEmfCanvas canvas(100, 100, FixedMeasure);
    // Height 12 appears in the font record as -12.
    canvas.Font.Height = 12;
    canvas.Brush.Style = TBrushStyle::Clear;
    // The rotation 900 is in tenths of a degree, so 90°. The alignment pair becomes a single
    // text-align record.
    canvas.TextOut({20, 30}, "Grün", {THorzAlign::Center, TVertAlign::Baseline}, 900);
    const std::vector<std::uint8_t> b = canvas.Bytes();
    const std::vector<EmfRecord> all = Walk(b);

    const std::vector<EmfRecord> fonts = OfType(all, 82);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(I32(b, fonts[0].at + 12), -12); // character height
    EXPECT_EQ(I32(b, fonts[0].at + 20), 900); // escapement, tenths of a degree
    const std::vector<EmfRecord> aligns = OfType(all, 22);
    ASSERT_EQ(aligns.size(), 1u);
    EXPECT_EQ(U32(b, aligns[0].at + 8), 6u | 24u); // TA_CENTER | TA_BASELINE

    const std::vector<EmfRecord> texts = OfType(all, 84);
    ASSERT_EQ(texts.size(), 1u);
    const std::size_t t = texts[0].at;
    EXPECT_EQ(I32(b, t + 36), 20); // reference point
    EXPECT_EQ(I32(b, t + 40), 30);
    ASSERT_EQ(U32(b, t + 44), 4u); // four characters
    // The offsets of the string and of the advance array are stored relative to the record's
    // start, so the test adds them to t.
    const std::uint32_t text = U32(b, t + 48);
    const std::u16string expected = u"Grün";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(char16_t(b[t + text + 2 * i] | b[t + text + 2 * i + 1] << 8), expected[i]);
    const std::uint32_t dx = U32(b, t + 72);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(I32(b, t + dx + 4 * i), 5);
}

TEST(EmfCanvas, AnExportedDrawingHasItsFrameAroundThePicture) {
    TCadModel drawing(&StandardShapeKinds());
    drawing.CreateShape("NET", "geschlossenes Siedlungsgebiet", 0, 0)->Visible = false;
    TCadShape* box = drawing.CreateShape("REC", "R", 100, 200);
    box->X2 = 300;
    box->Y2 = 300;
    TCadView view;
    view.Zoom = 1;
    const TExportFrame frame = view.ExportFrame(drawing, false);
    // The frame width of 300 matches the box's right edge at x = 300.
    ASSERT_EQ(frame.Width, 300);
    TEmfCanvas canvas(frame.Width, frame.Height, FixedMeasure);
    view.PaintExport(canvas, drawing, frame);
    const std::vector<std::uint8_t> b = canvas.Bytes();
    const std::vector<EmfRecord> rects = OfType(Walk(b), 43);
    ASSERT_FALSE(rects.empty());
    // The frame is the last rectangle painted. Its record runs from the origin to 300 by 200,
    // which, with the right and bottom edge left out, covers the whole canvas.
    const EmfRecord last = rects.back();
    EXPECT_EQ(I32(b, last.at + 8), 0);
    EXPECT_EQ(I32(b, last.at + 12), 0);
    EXPECT_EQ(I32(b, last.at + 16), 300);
    EXPECT_EQ(I32(b, last.at + 20), 200);
}

} // namespace
} // namespace quelmo
