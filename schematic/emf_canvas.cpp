/*
 * Records drawing calls as an enhanced metafile held in memory and returns its bytes on request.
 * Each drawing method first brings the metafile's state in line with the public Pen, Brush and
 * Font fields: the raster operation, the pen, the brush, the font, the text alignment and the
 * colours. It writes state records only when a value differs from the cached copy, then adds the
 * figure's own record. Pen, brush and font objects live in fixed table slots, and a stock object
 * is selected before an old object is deleted. Add finishes each Record and appends its bytes, and
 * Bytes() puts the header in front and the end record behind.
 */
#include "schematic/emf_canvas.h"

#include <algorithm>
#include <cstring>

namespace quelmo {

namespace {

// Record types of the enhanced metafile format.
enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETBKMODE = 18,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};

constexpr std::uint32_t kNullBrush = 0x80000005; // stock objects
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kSystemFont = 0x8000000D;
// Object table slots; 0 is reserved.
constexpr std::uint32_t kPenSlot = 1;
constexpr std::uint32_t kBrushSlot = 2;
constexpr std::uint32_t kFontSlot = 3;
// Counts the reserved slot 0 and the three object slots; the header's handle count is this value.
constexpr std::uint32_t kSlots = 4;

// GDI's raster operations in the order of TPenMode.
constexpr std::uint32_t kRop2[] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};

// GDI hatch styles in the order of TBrushStyle from Horizontal on.
constexpr std::uint32_t kHatch[] = {0, 1, 2, 3, 4, 5};

// Reads one UTF-8 sequence per step, taking its length from Utf8CharBytes. A code point of 0x10000
// or more becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800|0x3D =
// 0xD83D and 0xDC00|0x200 = 0xDE00.
std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8CharBytes(utf8, i);
        const auto byte = [&](std::size_t k) { return std::uint32_t(std::uint8_t(utf8[i + k])); };
        std::uint32_t cp = byte(0);
        // A one-byte length whose byte is 0x80 or more falls through to the last branch and
        // becomes U+FFFD.
        if (n == 2)
            cp = (cp & 0x1F) << 6 | (byte(1) & 0x3F);
        else if (n == 3)
            cp = (cp & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        else if (n == 4)
            cp = (cp & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                 (byte(3) & 0x3F);
        else if (cp >= 0x80)
            cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 | (cp >> 10)));
            out.push_back(char16_t(0xDC00 | (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += n;
    }
    return out;
}

} // namespace

// One record in the making: its type, then little-endian fields; the size is filled in.
class TEmfCanvas::Record {
public:
    // The second word holds the size and is written as 0 here; Finished overwrites it, so every
    // record starts with 8 bytes of type and size.
    explicit Record(std::uint32_t type) {
        U32(type);
        U32(0);
    }
    // Writes the low byte first and returns the record, so field calls can be chained.
    Record& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    Record& I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    Record& U16(std::uint16_t v) {
        bytes_.push_back(std::uint8_t(v));
        bytes_.push_back(std::uint8_t(v >> 8));
        return *this;
    }
    Record& U8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    // Writes the float's bit pattern as one 32-bit word.
    Record& F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Record& Rect(const TRect& r) { return I32(r.Left).I32(r.Top).I32(r.Right).I32(r.Bottom); }
    Record& Point(TPoint p) { return I32(p.X).I32(p.Y); }
    // Zero-fills up to a multiple of four bytes, which record sizes and string fields need.
    Record& Pad() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        return *this;
    }
    std::size_t Size() const { return bytes_.size(); }
    // Pads, then writes the padded length into bytes 4 to 7. The length is computed again on each
    // call, so a second call leaves the same bytes.
    const std::vector<std::uint8_t>& Finished() {
        Pad();
        const auto size = std::uint32_t(bytes_.size());
        for (int i = 0; i < 4; ++i)
            bytes_[4 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
        return bytes_;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Width and height are at least 1, so the header's bounds, which end at width - 1, are never
// negative.
TEmfCanvas::TEmfCanvas(int width, int height, Measure measure, LoadPicture load)
    : width_(std::max(1, width)), height_(std::max(1, height)), measure_(std::move(measure)),
      load_(std::move(load)) {}

// Works on a copy because Finished pads and patches the size, and the caller's record is const.
// count_ feeds the record count in the header.
void TEmfCanvas::Add(const Record& record) {
    Record copy = record;
    const auto& bytes = copy.Finished();
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    ++count_;
}

// Builds the header and end record on each call, so the totals cover every record added so far;
// the canvas stays usable afterwards.
std::vector<std::uint8_t> TEmfCanvas::Bytes() const {
    // 96 pixels per inch: one pixel is 2540/96 hundredths of a millimetre.
    const auto hundredthMm = [](int px) { return std::int32_t(px * 2540 / 96); };
    constexpr int kDeviceW = 1920, kDeviceH = 1080; // reference screen, pixels
    Record header(EMR_HEADER);
    header.Rect({0, 0, width_ - 1, height_ - 1})
        .Rect({0, 0, hundredthMm(width_) - 1, hundredthMm(height_) - 1})
        .U32(0x464D4520) // " EMF"
        .U32(0x00010000);
    // The offset of the total-bytes field, remembered so that field and the record count after it
    // can be patched once the size of everything is known.
    const std::size_t bytesAt = header.Size();
    header.U32(0).U32(0); // total bytes and records, set below
    header.U16(std::uint16_t(kSlots)).U16(0);
    header.U32(0).U32(0).U32(0); // no description, no palette
    header.I32(kDeviceW).I32(kDeviceH);
    // Device size in millimetres: 1920 * 254 / 960 = 508 and 1080 * 254 / 960 = 285.
    header.I32(kDeviceW * 254 / 960).I32(kDeviceH * 254 / 960);
    header.U32(0).U32(0).U32(0); // no pixel format, no OpenGL
    // The same size in micrometres: 508000 and 285000.
    header.U32(std::uint32_t(kDeviceW * 254 / 960 * 1000))
        .U32(std::uint32_t(kDeviceH * 254 / 960 * 1000));
    Record end(EMR_EOF);
    end.U32(0).U32(16).U32(20);

    Record h = header;
    // The header is finished first so its padded size can enter the total.
    std::vector<std::uint8_t> out = h.Finished();
    Record e = end;
    const auto& tail = e.Finished();
    const auto total = std::uint32_t(out.size() + records_.size() + tail.size());
    // The recorded drawing records plus the header and the end record.
    const std::uint32_t records = count_ + 2;
    for (int i = 0; i < 4; ++i) {
        out[bytesAt + std::size_t(i)] = std::uint8_t(total >> (8 * i));
        out[bytesAt + 4 + std::size_t(i)] = std::uint8_t(records >> (8 * i));
    }
    out.insert(out.end(), records_.begin(), records_.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// rop_ caches the last mode written; the mode's enum position indexes kRop2.
void TEmfCanvas::UseRop(TPenMode mode) {
    if (rop_ == mode)
        return;
    rop_ = mode;
    Add(Record(EMR_SETROP2).U32(kRop2[int(mode)]));
}

// Pen and brush objects are kept in kPenSlot and kBrushSlot. pen_ and brush_ are the values last
// written, so a record is created only when Pen or Brush has changed. With filled false the figure
// is drawn with the stock null brush.
void TEmfCanvas::UsePenAndBrush(bool filled) {
    UseRop(Pen.Mode);
    if (pen_ != Pen) {
        // An object is deleted only after a stock object has taken its place.
        if (pen_) {
            Add(Record(EMR_SELECTOBJECT).U32(kNullPen));
            Add(Record(EMR_DELETEOBJECT).U32(kPenSlot));
        }
        // A width below 1 is written as 1.
        Add(Record(EMR_CREATEPEN)
                .U32(kPenSlot)
                .U32(std::uint32_t(Pen.Style))
                .I32(std::max(1, Pen.Width))
                .I32(0)
                .U32(Pen.Color));
        Add(Record(EMR_SELECTOBJECT).U32(kPenSlot));
        pen_ = Pen;
    }
    // The brush in its slot stays alive while the null brush is selected, so it can be selected
    // again without being recreated.
    const bool wantNull = !filled || Brush.Style == TBrushStyle::Clear;
    if (wantNull) {
        if (!nullBrush_) {
            Add(Record(EMR_SELECTOBJECT).U32(kNullBrush));
            nullBrush_ = true;
        }
        return;
    }
    // nullBrush_ is true whenever the slot brush is not the one selected, which is why the select
    // below runs after a brush is created.
    if (brush_ != Brush) {
        if (brush_) {
            Add(Record(EMR_SELECTOBJECT).U32(kNullBrush));
            Add(Record(EMR_DELETEOBJECT).U32(kBrushSlot));
        }
        const bool solid = Brush.Style == TBrushStyle::Solid;
        Add(Record(EMR_CREATEBRUSHINDIRECT)
                .U32(kBrushSlot)
                .U32(solid ? 0 : 2) // BS_SOLID, BS_HATCHED
                .U32(Brush.Color)
                .U32(solid ? 0 : kHatch[int(Brush.Style) - int(TBrushStyle::Horizontal)]));
        brush_ = Brush;
        nullBrush_ = true; // the new brush is not selected yet
    }
    if (nullBrush_) {
        Add(Record(EMR_SELECTOBJECT).U32(kBrushSlot));
        nullBrush_ = false;
    }
}

// Font and escapement together decide whether the font object has to be recreated; the escapement
// goes into both the escapement and the orientation fields.
void TEmfCanvas::UseFont(int escapement) {
    if (font_ == Font && fontEscapement_ == escapement)
        return;
    if (font_) {
        Add(Record(EMR_SELECTOBJECT).U32(kSystemFont));
        Add(Record(EMR_DELETEOBJECT).U32(kFontSlot));
    }
    Record r(EMR_EXTCREATEFONTINDIRECTW);
    r.U32(kFontSlot)
        .I32(-Font.Height) // character height
        .I32(0)
        .I32(escapement)
        .I32(escapement)
        .I32(Font.Style & fsBold ? 700 : 400)
        .U8(Font.Style & fsItalic ? 1 : 0)
        .U8(Font.Style & fsUnderline ? 1 : 0)
        .U8(Font.Style & fsStrikeOut ? 1 : 0)
        .U8(std::uint8_t(Font.CharSet))
        .U8(0)
        .U8(0)
        .U8(0)
        .U8(0);
    // The face name field is 32 UTF-16 units: resize cuts the name to 31 units or pads it with
    // zeros, and a terminating zero follows.
    std::u16string face = Utf16(Font.Name);
    face.resize(31);
    for (char16_t c : face)
        r.U16(c);
    r.U16(0);
    Add(r);
    Add(Record(EMR_SELECTOBJECT).U32(kFontSlot));
    font_ = Font;
    fontEscapement_ = escapement;
}

// Draws with the pen only, so the brush state is left as it is.
void TEmfCanvas::Line(TPoint from, TPoint to) {
    UsePenAndBrush(false);
    Add(Record(EMR_MOVETOEX).Point(from));
    Add(Record(EMR_LINETO).Point(to));
}

// Writes the 16-bit point form. The bounds come from the full 32-bit coordinates, while each point
// is clamped, so X = 40000 is written as 32767. An empty list writes no figure, although the
// caller has already written its pen and brush records.
void TEmfCanvas::Poly(std::uint32_t type, std::span<const TPoint> points) {
    if (points.empty())
        return;
    TRect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint& p : points) {
        bounds.Left = std::min(bounds.Left, p.X);
        bounds.Top = std::min(bounds.Top, p.Y);
        bounds.Right = std::max(bounds.Right, p.X);
        bounds.Bottom = std::max(bounds.Bottom, p.Y);
    }
    Record r(type);
    r.Rect(bounds).U32(std::uint32_t(points.size()));
    for (const TPoint& p : points)
        r.U16(std::uint16_t(std::int16_t(std::clamp(p.X, -32768, 32767))))
            .U16(std::uint16_t(std::int16_t(std::clamp(p.Y, -32768, 32767))));
    Add(r);
}

void TEmfCanvas::Polyline(std::span<const TPoint> points) {
    UsePenAndBrush(false);
    Poly(EMR_POLYLINE16, points);
}

void TEmfCanvas::Polygon(std::span<const TPoint> points) {
    UsePenAndBrush(true);
    Poly(EMR_POLYGON16, points);
}

// GDI leaves out the right and bottom edge of a figure's box; the canvas draws through both
// corners, so the box grows by one pixel.
void TEmfCanvas::Figure(std::uint32_t type, const TRect& r) {
    // A box {2, 5, 10, 8} is written as {2, 5, 11, 9}.
    const TRect n = r.Normalized();
    Add(Record(type).Rect({n.Left, n.Top, n.Right + 1, n.Bottom + 1}));
}

void TEmfCanvas::Rectangle(const TRect& r) {
    UsePenAndBrush(true);
    Figure(EMR_RECTANGLE, r);
}

// Pen is saved, set to a clear style for UsePenAndBrush, and restored. The clear pen stays
// selected in the metafile until the next call finds that pen_ differs from Pen.
void TEmfCanvas::FillRect(const TRect& r) {
    // Without a pen GDI fills one pixel less on the right and at the bottom: exactly the
    // rectangle's pixels from Left to Right - 1.
    const TPen pen = Pen;
    Pen.Style = TPenStyle::Clear;
    UsePenAndBrush(true);
    const TRect n = r.Normalized();
    Add(Record(EMR_RECTANGLE).Rect({n.Left, n.Top, n.Right + 1, n.Bottom + 1}));
    Pen = pen;
}

// The box grows by one pixel as in Figure; the corner sizes are written unchanged.
void TEmfCanvas::RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    UsePenAndBrush(true);
    const TRect n = r.Normalized();
    Add(Record(EMR_ROUNDRECT)
            .Rect({n.Left, n.Top, n.Right + 1, n.Bottom + 1})
            .I32(cornerWidth)
            .I32(cornerHeight));
}

void TEmfCanvas::Ellipse(const TRect& r) {
    UsePenAndBrush(true);
    Figure(EMR_ELLIPSE, r);
}

// An arc is only an outline and gets the null brush; chords and pies are filled. The start and end
// points are written as given.
void TEmfCanvas::ArcFigure(std::uint32_t type, const TRect& r, TPoint start, TPoint end) {
    UsePenAndBrush(type != EMR_ARC);
    const TRect n = r.Normalized();
    Add(Record(type).Rect({n.Left, n.Top, n.Right + 1, n.Bottom + 1}).Point(start).Point(end));
}

void TEmfCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    ArcFigure(EMR_ARC, r, start, end);
}

void TEmfCanvas::Chord(const TRect& r, TPoint start, TPoint end) {
    ArcFigure(EMR_CHORD, r, start, end);
}

void TEmfCanvas::Pie(const TRect& r, TPoint start, TPoint end) {
    ArcFigure(EMR_PIE, r, start, end);
}

// A size of zero when the font has no positive height or no measuring callback was given.
TSize TEmfCanvas::TextExtent(std::string_view text) {
    if (Font.Height <= 0 || !measure_)
        return {};
    return measure_(Font, text);
}

void TEmfCanvas::TextOut(TPoint at, std::string_view text, TTextAlign align, int escapement) {
    if (Font.Height <= 0 || text.empty())
        return;
    UseFont(escapement);
    // Left is 0, Center is 6 and Right is 2; Top is 0, Baseline is 24 and any other value is
    // bottom, 8. Center with Baseline gives 30.
    const std::uint32_t horizontal = align.Horizontal == THorzAlign::Left     ? 0
                                     : align.Horizontal == THorzAlign::Center ? 6
                                                                              : 2;
    const std::uint32_t vertical = align.Vertical == TVertAlign::Top        ? 0
                                   : align.Vertical == TVertAlign::Baseline ? 24
                                                                            : 8;
    if (textAlign_ != (horizontal | vertical)) {
        textAlign_ = horizontal | vertical;
        Add(Record(EMR_SETTEXTALIGN).U32(*textAlign_));
    }
    if (textColor_ != Font.Color) {
        textColor_ = Font.Color;
        Add(Record(EMR_SETTEXTCOLOR).U32(Font.Color));
    }
    // A solid brush makes the text background opaque (mode 2) in the brush colour; anything else
    // leaves it transparent (mode 1).
    const bool opaque = Brush.Style == TBrushStyle::Solid;
    if (opaqueText_ != opaque) {
        opaqueText_ = opaque;
        Add(Record(EMR_SETBKMODE).U32(opaque ? 2 : 1));
    }
    if (opaque && backColor_ != Brush.Color) {
        backColor_ = Brush.Color;
        Add(Record(EMR_SETBKCOLOR).U32(Brush.Color));
    }

    // Each character's advance, from the widths of the growing text.
    const std::u16string wide = Utf16(text);
    std::vector<std::int32_t> advances;
    int previous = 0;
    // Each advance is the width of the text through this character minus the width before it.
    // Prefix widths 7, 13 and 20 give advances 7, 6 and 7. A four-byte character adds a 0, so
    // there is one advance per UTF-16 unit.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8CharBytes(text, i);
        const int width = TextExtent(text.substr(0, i + n)).Width;
        advances.push_back(width - previous);
        if (n == 4)
            advances.push_back(0); // the second half of a surrogate pair
        previous = width;
        i += n;
    }
    const TSize extent = TextExtent(text);
    // Type and size (8), bounds (16), graphics mode and two scales (12), then the 40-byte text
    // block (reference point, count, string offset, options, rectangle and advance offset): the
    // string starts at byte 76.
    constexpr std::uint32_t kFixed = 8 + 16 + 4 + 4 + 4 + 40;
    const std::uint32_t stringAt = kFixed;
    // The string is rounded up to four bytes: 3 characters take 6 bytes, stored in 8.
    const std::uint32_t stringBytes = std::uint32_t((wide.size() * 2 + 3) / 4 * 4);
    Record r(EMR_EXTTEXTOUTW);
    r.Rect({at.X, at.Y, at.X + extent.Width, at.Y + extent.Height})
        .U32(1) // GM_COMPATIBLE
        .F32(1.0F)
        .F32(1.0F)
        .Point(at)
        .U32(std::uint32_t(wide.size()))
        .U32(stringAt)
        .U32(0)
        .Rect({0, 0, -1, -1})
        .U32(stringAt + stringBytes);
    for (char16_t c : wide)
        r.U16(c);
    r.Pad();
    for (std::int32_t a : advances)
        r.I32(a);
    Add(r);
}

// Writes the colour directly, so no pen or brush records are needed.
void TEmfCanvas::SetPixel(TPoint at, TColor color) {
    Add(Record(EMR_SETPIXELV).Point(at).U32(color));
}

// An empty bitmap writes nothing. The fixed fields take 80 bytes, so the info header sits at 80
// and the pixels follow it at 120.
void TEmfCanvas::DrawBitmap(const TRect& target, const TBitmap& bitmap) {
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return;
    const TRect n = target.Normalized();
    const auto w = std::uint32_t(bitmap.Width);
    const auto h = std::uint32_t(bitmap.Height);
    constexpr std::uint32_t kInfoAt = 80;
    constexpr std::uint32_t kInfoBytes = 40;
    Record r(EMR_STRETCHDIBITS);
    r.Rect(n)
        .I32(n.Left)
        .I32(n.Top)
        .I32(0)
        .I32(0)
        .I32(bitmap.Width)
        .I32(bitmap.Height)
        .U32(kInfoAt)
        .U32(kInfoBytes)
        .U32(kInfoAt + kInfoBytes)
        .U32(w * h * 4)
        .U32(0)          // DIB_RGB_COLORS
        .U32(0x00CC0020) // SRCCOPY
        .I32(n.Right - n.Left)
        .I32(n.Bottom - n.Top);
    // BITMAPINFOHEADER of a 32-bit picture stored from the bottom row up.
    r.U32(kInfoBytes).I32(bitmap.Width).I32(bitmap.Height).U16(1).U16(32).U32(0).U32(w * h * 4);
    r.I32(3780).I32(3780).U32(0).U32(0);
    // Transparent pixels are laid on white: the metafile carries no alpha.
    for (std::uint32_t y = h; y-- > 0;)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t argb = bitmap.Pixels[y * w + x];
            const std::uint32_t a = argb >> 24;
            const auto blend = [a](std::uint32_t c) { return (c * a + 255 * (255 - a)) / 255; };
            const std::uint32_t red = blend((argb >> 16) & 0xFF);
            const std::uint32_t green = blend((argb >> 8) & 0xFF);
            const std::uint32_t blue = blend(argb & 0xFF);
            r.U32(red << 16 | green << 8 | blue);
        }
    Add(r);
}

// Returns false without a loader or when the loader yields nothing. Without stretch the picture
// keeps its own size, placed at the target's top-left corner.
bool TEmfCanvas::DrawPictureFile(const TRect& target, const std::string& path, bool stretch) {
    if (!load_)
        return false;
    const std::optional<TBitmap> bitmap = load_(path);
    if (!bitmap)
        return false;
    const TRect n = target.Normalized();
    DrawBitmap(stretch ? n : TRect{n.Left, n.Top, n.Left + bitmap->Width, n.Top + bitmap->Height},
               *bitmap);
    return true;
}

// The clip is reset first, so the intersection starts from the whole surface rather than from an
// earlier clip.
void TEmfCanvas::SetClipRect(const TRect& r) {
    ResetClip();
    const TRect n = r.Normalized();
    Add(Record(EMR_INTERSECTCLIPRECT).Rect(n));
}

void TEmfCanvas::ResetClip() {
    Add(Record(EMR_EXTSELECTCLIPRGN).U32(0).U32(5)); // no region, RGN_COPY: no clipping
}

} // namespace quelmo
