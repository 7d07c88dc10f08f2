/*
 * Decides from counts of shape kinds which parts of the graphic properties dialog appear and which
 * of its controls show a common value. It also writes the user's dialog changes back to the edited
 * shapes, and the typed coordinates back to a single shape. GraphicLayoutFor only reads the
 * counter. ApplyGraphicChanges and ApplyCoordinateTexts change the shapes in place and touch only
 * the fields whose change or text is present.
 */
#include "schematic/graphic_changes.h"

#include "core/number_format.h"
#include "schematic/shape.h"
#include "schematic/shape_counter.h"

namespace quelmo {

TGraphicLayout GraphicLayoutFor(const TShapeCounter& c, bool singleShape) {
    TGraphicLayout l;
    // IMP, BMP and POG count as both closed and open, so a single picture turns on the fill group
    // and the line preview alike.
    const int closed = c.REC + c.RRE + c.CIR + c.IMP + c.BMP + c.POG + c.RAU + c.YON + c.TEX;
    const int open = c.LIN + c.Dim + c.DOT + c.IMP + c.BMP + c.POG + c.POL;
    const int namedComponents =
        c.KES + c.KER + c.KEM + c.RU + c.RUB + c.RKB + c.KLG + c.OMA + c.EST + c.CON;
    l.ArrowBox = c.DOT > 0;
    l.FillGroup = closed > 0;
    l.LinePreview = open > 0 || l.FillGroup;
    l.FillPreview = l.FillGroup;
    l.LinesPage = l.LinePreview || l.FillPreview;
    l.TextPage =
        c.TEX + c.IMP + c.Dim + c.LIN + c.YON + c.REC + c.RRE + c.CIR + c.RAU + namedComponents > 0;
    l.TextField = c.TEX + c.Dim + c.LIN + c.YON + c.REC + c.RAU + c.RRE + c.CIR > 0;
    l.CoordinatesPage = singleShape;
    l.PicturePage = c.BMP > 0;

    const int withPen = c.LIN + c.Dim + c.DOT + c.POL + c.REC + c.RRE + c.CIR + c.IMP + c.BMP +
                        c.POG + c.RAU + c.YON + c.TEX;
    // TextCommon holds for zero or one text, LineCommon only for exactly one shape with a pen;
    // e.g. one REC plus one LIN give withPen 2, so the line controls show grey.
    l.TextCommon = c.TEX < 2;
    l.LineCommon = withPen == 1;
    l.FillCommon = closed == 1;
    l.ArrowCommon = c.DOT == 1;
    return l;
}

void ApplyGraphicChanges(const TGraphicChanges& changes, const std::vector<TCadShape*>& shapes) {
    for (TCadShape* s : shapes) {
        // The font is set before the hydrological check, so components get it too; every later
        // item skips them.
        if (changes.Font)
            s->Font = *changes.Font;
        if (s->IsHydrological())
            continue;
        if (changes.FillColor)
            s->Brush.Color = *changes.FillColor;
        if (changes.FillPattern)
            s->Brush.Style = *changes.FillPattern;
        if (changes.LineWidth)
            s->Pen.Width = *changes.LineWidth;
        if (changes.LineColor)
            s->Pen.Color = *changes.LineColor;
        if (changes.Arrow && s->KindCode() == "DOT")
            s->LinkArrow = *changes.Arrow;
        // Text and picture both write Val: a BMP takes only the picture file name, every other
        // kind only the text.
        if (changes.Text && s->KindCode() != "BMP")
            s->Val = *changes.Text;
        if (changes.Picture && s->KindCode() == "BMP")
            s->Val = *changes.Picture;
    }
}

void ApplyCoordinateTexts(TCadShape& shape, const std::string& x1, const std::string& y1,
                          const std::string& x2, const std::string& y2) {
    const auto take = [](double& field, const std::string& text) {
        // A text that ParseFloat rejects leaves its field untouched, and each of the four fields
        // is parsed independently.
        if (const std::optional<double> v = ParseFloat(text))
            field = *v;
    };
    take(shape.X1, x1);
    take(shape.Y1, y1);
    take(shape.X2, x2);
    take(shape.Y2, y2);
}

} // namespace quelmo
