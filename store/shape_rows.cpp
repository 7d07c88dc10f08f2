/*
 * Moves the model's stored view settings and each shape's drawing attributes between the objects
 * and the rows of a project file. The writers set every field on each call, while the readers go
 * through ReadOptional, so a field the row lacks leaves the object's current value in place.
 * Enumerations, font sizes, zoom and grid are checked or handed to setters before they are taken.
 * Polygons keep their vertices as text in the Val field, and arcs, dimensions and pictures add
 * fields of their own, picked out with dynamic_cast on both sides. Field names in each Write
 * function must match those in its Read counterpart.
 */
#include "store/shape_rows.h"

#include <charconv>
#include <cmath>

#include "schematic/box_shapes.h"
#include "schematic/dimension_shape.h"
#include "schematic/line_shapes.h"
#include "schematic/poly_shapes.h"
#include "schematic/shape.h"
#include "schematic/view.h"
#include "store/packet_rows.h"
#include "store/project_model.h"
#include "store/table_value.h"

namespace quelmo {

namespace {

// Colours are stored as 32-bit integers: system colours have the high bit set.
int32_t ColorValue(TColor c) {
    return static_cast<int32_t>(c);
}

void ReadColor(const RowReader& row, std::string_view field, TColor& target) {
    // Starting from the current colour means a row without the field leaves the target unchanged,
    // since it is assigned only when ReadOptional reports a value.
    int value = ColorValue(target);
    if (row.ReadOptional(field, value))
        target = static_cast<TColor>(value);
}

// Enumerations keep the default for a number outside their range.
template <class Enum>
void ReadEnum(const RowReader& row, std::string_view field, Enum& target, int last) {
    // The range is inclusive at both ends: with last = int(TPenMode::NotXor), a stored -1 or any
    // number above last leaves the current mode.
    int value = static_cast<int>(target);
    if (row.ReadOptional(field, value) && value >= 0 && value <= last)
        target = static_cast<Enum>(value);
}

void WriteFont(RowWriter& row, const TFont& font) {
    // The style goes out as letters and comes back through FontStyleFromLetters in ReadFont, so
    // both helpers must agree on the letters.
    row.Set("FontCharSet", int32_t(font.CharSet));
    row.Set("FontColor", ColorValue(font.Color));
    row.Set("FontSize", int32_t(font.Size()));
    row.Set("FontName", font.Name);
    row.Set("FontStyle", FontStyleLetters(font.Style));
}

void ReadFont(const RowReader& row, TFont& font) {
    row.ReadOptional("FontCharSet", font.CharSet);
    ReadColor(row, "FontColor", font.Color);
    // The bounds are inclusive and allow negative sizes: 12 or -13 is taken, while 20000 keeps the
    // current size.
    int size = font.Size();
    // Sizes beyond any screen would not come back as written.
    if (row.ReadOptional("FontSize", size) && size >= -10000 && size <= 10000)
        font.SetSize(size);
    row.ReadOptional("FontName", font.Name);
    std::string style;
    if (row.ReadOptional("FontStyle", style))
        font.Style = FontStyleFromLetters(style);
}

// A vertex list as x ";" y ";" with six decimals, written without the locale.
std::string PointsText(const std::vector<TPolyPoint>& points) {
    std::string text;
    char buffer[64];
    for (const TPolyPoint& p : points) {
        for (double v : {p.X, p.Y}) {
            // Fixed notation with six decimals ignores the locale, so (1.5, -2) always becomes
            // "1.500000;-2.000000;", and the text ends with a separator.
            const auto r =
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
            text.append(buffer, r.ptr);
            text += ';';
        }
    }
    return text;
}

// Cuts the text into x and y at each ";" while more than one character remains; a missing
// separator takes the rest, and an unreadable number is 0.
std::vector<TPolyPoint> PointsFromText(std::string_view text) {
    std::vector<TPolyPoint> points;
    // Each call takes the text up to the next ";" and drops that separator; with none left it
    // takes the rest and leaves the text empty, and an empty or non-finite part gives 0.
    const auto next = [&text]() {
        const size_t at = text.find(';');
        const std::string_view part = text.substr(0, at);
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
        const auto x = ParseFloatStrict(part);
        return x && std::isfinite(*x) ? *x : 0.0;
    };
    // The loop stops once one character or none remains. "1.5;-2;" gives one point (1.5, -2).
    // "1;2;3" also gives just (1, 2) because the lone "3" is dropped. "1;2;34" gives (1, 2) and
    // (34, 0), since the second call finds nothing left.
    while (text.size() > 1) {
        const double x = next();
        const double y = next();
        points.push_back({x, y});
    }
    return points;
}

} // namespace

void WriteModelSettings(TM3Model& model, RowWriter& mod) {
    const TCadView& v = model.Settings();
    // Every setting is written unconditionally, so the MOD row always holds the full set that
    // ReadModelSettings looks for.
    mod.Set("ProgVersion", "4.0");
    mod.Set("OrgX", v.OrgX);
    mod.Set("OrgY", v.OrgY);
    mod.Set("Zoom", v.Zoom);
    mod.Set("GridMinor", v.GridMinor);
    mod.Set("GridMajor", v.GridMajor);
    mod.Set("GridColor", ColorValue(v.GridColor));
    mod.Set("ShowParent", v.ShowParent);
    mod.Set("ShowKUE", v.ShowKUE);
    mod.Set("ShowGEW", v.ShowGEW);
    WriteFont(mod, model.Font);
    mod.Set("SelPenColor", ColorValue(v.SelPen.Color));
    mod.Set("SelPenMode", int32_t(v.SelPen.Mode));
    mod.Set("SelPenWidth", int32_t(v.SelPen.Width));
    mod.Set("AutoOeffnen", model.AutoOeffnen);
    mod.Set("AmRaster", model.AmRaster);
    mod.Set("ShowBUE", v.ShowBUE);
    mod.Set("ShowREG", v.ShowREG);
    mod.Set("ShowGrid", v.ShowGrid);
}

void ReadModelSettings(const RowReader& mod, TM3Model& model) {
    TCadView& v = model.Settings();
    // Origin and zoom are read into locals first so that all three reach SetOriginAndZoom in one
    // call, whichever of them the row holds.
    double x = v.OrgX, y = v.OrgY, zoom = v.Zoom;
    mod.ReadOptional("OrgX", x);
    mod.ReadOptional("OrgY", y);
    mod.ReadOptional("Zoom", zoom);
    // The setters refuse a zoom or grid the view cannot work with.
    v.SetOriginAndZoom(x, y, zoom);
    // Both grid values are read first and then passed through their setters instead of being
    // stored directly.
    double major = v.GridMajor, minor = v.GridMinor;
    mod.ReadOptional("GridMajor", major);
    mod.ReadOptional("GridMinor", minor);
    v.SetGridMajor(major);
    v.SetGridMinor(minor);
    ReadColor(mod, "GridColor", v.GridColor);
    mod.ReadOptional("ShowParent", v.ShowParent);
    mod.ReadOptional("ShowKUE", v.ShowKUE);
    mod.ReadOptional("ShowGEW", v.ShowGEW);
    ReadFont(mod, model.Font);
    ReadColor(mod, "SelPenColor", v.SelPen.Color);
    // The selection pen's mode accepts only the TPenMode values up to NotXor; others keep the
    // current mode.
    ReadEnum(mod, "SelPenMode", v.SelPen.Mode, int(TPenMode::NotXor));
    mod.ReadOptional("SelPenWidth", v.SelPen.Width);
    mod.ReadOptional("AutoOeffnen", model.AutoOeffnen);
    mod.ReadOptional("AmRaster", model.AmRaster);
    mod.ReadOptional("ShowBUE", v.ShowBUE);
    mod.ReadOptional("ShowREG", v.ShowREG);
    mod.ReadOptional("ShowGrid", v.ShowGrid);
}

void WriteShapeAttributes(const TCadShape& s, RowWriter& shp) {
    // The generic fields are written for every shape kind. The kind-specific blocks below add
    // fields only when the dynamic_cast matches.
    shp.Set("X1", s.X1);
    shp.Set("Y1", s.Y1);
    shp.Set("X2", s.X2);
    shp.Set("Y2", s.Y2);
    WriteFont(shp, s.Font);
    shp.Set("PenColor", ColorValue(s.Pen.Color));
    shp.Set("PenMode", int32_t(s.Pen.Mode));
    shp.Set("PenWidth", int32_t(s.Pen.Width));
    shp.Set("BrushColor", ColorValue(s.Brush.Color));
    shp.Set("BrushStyle", int32_t(s.Brush.Style));
    shp.Set("HGespiegelt", s.HGespiegelt);
    shp.Set("VGespiegelt", s.VGespiegelt);
    shp.Set("Solid", s.Solid);
    shp.Set("Selected", s.Selected);
    shp.Set("Visible", s.Visible);
    shp.Set("Ausrichtung", int32_t(s.Ausrichtung));
    // A polygon's Val holds its vertex list as text rather than the shape's own Val string;
    // ReadShapeAttributes reverses this.
    if (const auto* poly = dynamic_cast<const TCadPOL*>(&s))
        shp.Set("Val", PointsText(poly->Points));
    else
        shp.Set("Val", s.Val);
    shp.Set("TextPos", int32_t(s.TextPos));
    shp.Set("Alignment", s.Alignment);
    shp.Set("Format", s.Format);
    shp.Set("LinkArrow", s.LinkArrow);
    shp.Set("PenStyle", int32_t(s.Pen.Style));
    if (const auto* arc = dynamic_cast<const TCadArc*>(&s)) {
        shp.Set("StartX", arc->StartX);
        shp.Set("StartY", arc->StartY);
        shp.Set("EndX", arc->EndX);
        shp.Set("EndY", arc->EndY);
    }
    if (const auto* dim = dynamic_cast<const TCadDim*>(&s)) {
        // DimKind is stored as a one-character string; the reader accepts it back only when the
        // text is exactly one character long.
        shp.Set("DimKind", std::string(1, dim->DimKind));
        shp.Set("DimOffset", dim->DimOffset);
        shp.Set("DimFormat", dim->DimFormat);
    }
    if (const auto* picture = dynamic_cast<const TCadBMP*>(&s)) {
        shp.Set("Stretch", picture->Stretch);
        shp.Set("Centered", picture->Centered);
    }
}

void ReadShapeAttributes(const RowReader& shp, TCadShape& s) {
    shp.ReadOptional("X1", s.X1);
    shp.ReadOptional("Y1", s.Y1);
    shp.ReadOptional("X2", s.X2);
    shp.ReadOptional("Y2", s.Y2);
    ReadFont(shp, s.Font);
    ReadColor(shp, "PenColor", s.Pen.Color);
    ReadEnum(shp, "PenMode", s.Pen.Mode, int(TPenMode::NotXor));
    shp.ReadOptional("PenWidth", s.Pen.Width);
    ReadColor(shp, "BrushColor", s.Brush.Color);
    ReadEnum(shp, "BrushStyle", s.Brush.Style, int(TBrushStyle::DiagCross));
    shp.ReadOptional("HGespiegelt", s.HGespiegelt);
    shp.ReadOptional("VGespiegelt", s.VGespiegelt);
    shp.ReadOptional("Solid", s.Solid);
    shp.ReadOptional("Visible", s.Visible);
    shp.ReadOptional("Ausrichtung", s.Ausrichtung);
    // For a polygon the points are always rebuilt from val, and val is the shape's current Val
    // when the row has no Val field.
    std::string val = s.Val;
    shp.ReadOptional("Val", val);
    if (auto* poly = dynamic_cast<TCadPOL*>(&s))
        poly->Points = PointsFromText(val);
    else
        s.Val = std::move(val);
    shp.ReadOptional("TextPos", s.TextPos);
    shp.ReadOptional("Alignment", s.Alignment);
    shp.ReadOptional("Format", s.Format);
    shp.ReadOptional("LinkArrow", s.LinkArrow);
    ReadEnum(shp, "PenStyle", s.Pen.Style, int(TPenStyle::InsideFrame));
    // Arc end points, dimension settings and picture flags are read only into shapes of the
    // matching class, mirroring the writer.
    if (auto* arc = dynamic_cast<TCadArc*>(&s)) {
        shp.ReadOptional("StartX", arc->StartX);
        shp.ReadOptional("StartY", arc->StartY);
        shp.ReadOptional("EndX", arc->EndX);
        shp.ReadOptional("EndY", arc->EndY);
    }
    if (auto* dim = dynamic_cast<TCadDim*>(&s)) {
        std::string kind;
        if (shp.ReadOptional("DimKind", kind) && kind.size() == 1)
            dim->DimKind = kind[0];
        shp.ReadOptional("DimOffset", dim->DimOffset);
        shp.ReadOptional("DimFormat", dim->DimFormat);
    }
    if (auto* picture = dynamic_cast<TCadBMP*>(&s)) {
        shp.ReadOptional("Stretch", picture->Stretch);
        shp.ReadOptional("Centered", picture->Centered);
    }
}

} // namespace quelmo
