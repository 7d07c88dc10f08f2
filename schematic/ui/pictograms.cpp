/*
 * Makes icons for commands and for component kinds by painting them on demand, with no image
 * files. Names that IsComponentCode accepts are drawn by creating that shape in a local model and
 * painting it fitted into the icon's rectangle. Names in the HandDrawn table are drawn by a lambda
 * on a 24 × 24 grid, which PaintPictogram scales to the rectangle. PictogramEngine calls
 * PaintPictogram for each size, device pixel ratio and mode Qt asks for, and Pictogram wraps an
 * engine in a QIcon only for names HasPictogram accepts.
 */
#include "schematic/ui/pictograms.h"

#include "schematic/drawing.h"
#include "schematic/painter/painter_canvas.h"
#include "schematic/shape_kinds.h"
#include "schematic/shape_registry.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace quelmo {

namespace {

// Hand-drawn pictograms use a 24 × 24 grid; the painter is scaled to the icon's size.
using Draw = std::function<void(QPainter&)>;

// Shared palette: kInk is the default outline and text colour, kBlue and kRed are accents, and
// kPaper fills page-like shapes.
const QColor kInk(40, 40, 40);
const QColor kBlue(40, 90, 180);
const QColor kRed(200, 40, 40);
const QColor kPaper(250, 250, 250);

// Round joins and caps soften stroke ends and corners. The width is in grid units, so it scales
// with the painter.
QPen InkPen(qreal width = 1.5, QColor color = kInk) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Qt measures dash patterns in pen widths, so {2.5, 2} at width 1.2 gives dashes 3 units long with
// gaps of 2.4.
void DashedFrame(QPainter& p, const QRectF& r) {
    QPen pen = InkPen(1.2, kBlue);
    pen.setDashPattern({2.5, 2});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Pointer(QPainter& p, QPointF tip, qreal s) {
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 14 * s));
    arrow.lineTo(tip + QPointF(3.5 * s, 10.5 * s));
    arrow.lineTo(tip + QPointF(6 * s, 16 * s));
    arrow.lineTo(tip + QPointF(8.5 * s, 15 * s));
    arrow.lineTo(tip + QPointF(6 * s, 9.5 * s));
    arrow.lineTo(tip + QPointF(10.5 * s, 9.5 * s));
    arrow.closeSubpath();
    p.setPen(InkPen(1.2));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// The handle starts on the diagonal at 0.72 of the radius per axis, about 1.02 radii from the
// centre, so it begins at the rim. It is drawn first so the lens's fill and outline lie over its
// rounded cap.
void Magnifier(QPainter& p, QPointF centre, qreal radius) {
    p.setPen(InkPen(2.5));
    const QPointF handle = centre + QPointF(radius * 0.72, radius * 0.72);
    p.drawLine(handle, handle + QPointF(radius * 0.8, radius * 0.8));
    p.setPen(InkPen(1.6));
    p.setBrush(QColor(215, 235, 250));
    p.drawEllipse(centre, radius, radius);
}

// A sheet with its top-right corner cut off. The outline cuts from (14, 2.5) to (19, 7.5), and the
// polyline draws the fold's two inner edges.
void Page(QPainter& p) {
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(14, 2.5);
    page.lineTo(19, 7.5);
    page.lineTo(19, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    p.setPen(InkPen(1.2));
    p.setBrush(kPaper);
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
}

// Draws the horizontal variant directly. For the vertical one the painter is first turned 90°
// about the grid centre (12, 12). save and restore keep that rotation from reaching the caller.
void Mirror(QPainter& p, bool horizontal) {
    p.save();
    if (!horizontal) {
        p.translate(12, 12);
        p.rotate(90);
        p.translate(-12, -12);
    }
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(255, 230, 90));
    // Two mirror-image triangles sit either side of the dashed axis at x = 12, one coloured and
    // one white.
    p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(10, 19), QPointF(3, 19)}));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(14, 5), QPointF(14, 19), QPointF(21, 19)}));
    QPen axis = InkPen(1, kRed);
    axis.setDashPattern({2, 2});
    p.setPen(axis);
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.restore();
}

// Built on the first call and reused afterwards. Keys are the names callers pass to Pictogram.
// Each lambda draws only in grid coordinates and leaves scaling and antialiasing to
// PaintPictogram.
const std::map<QString, Draw>& HandDrawn() {
    static const std::map<QString, Draw> drawings = {
        {"SelSin",
         [](QPainter& p) {
             Pointer(p, {7, 3}, 1.1);
         }},
        {"SelWin",
         [](QPainter& p) {
             // The dashed frame spans x 2.5 to 21.5 and fully contains the yellow box at x 6 to
             // 14.
             DashedFrame(p, {2.5, 3.5, 19, 14});
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(255, 230, 90));
             p.drawRect(QRectF(6, 7, 8, 7));
             Pointer(p, {16, 12}, 0.7);
         }},
        {"SelCrs",
         [](QPainter& p) {
             // Unlike SelWin, the frame ends at x 15.5, so the yellow box (x 10 to 20) reaches out
             // of it.
             DashedFrame(p, {2.5, 3.5, 13, 14});
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(255, 230, 90));
             p.drawRect(QRectF(10, 7, 10, 7));
             Pointer(p, {14, 12}, 0.7);
         }},
        {"Pan",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.drawLine(QPointF(12, 3), QPointF(12, 21));
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
             p.setBrush(kInk);
             p.setPen(InkPen(1));
             // One filled arrowhead sits at each end of the cross, each pointing outward.
             p.drawPolygon(QPolygonF({QPointF(12, 1.5), QPointF(9, 5.5), QPointF(15, 5.5)}));
             p.drawPolygon(QPolygonF({QPointF(12, 22.5), QPointF(9, 18.5), QPointF(15, 18.5)}));
             p.drawPolygon(QPolygonF({QPointF(1.5, 12), QPointF(5.5, 9), QPointF(5.5, 15)}));
             p.drawPolygon(QPolygonF({QPointF(22.5, 12), QPointF(18.5, 9), QPointF(18.5, 15)}));
         }},
        {"Zoom",
         [](QPainter& p) {
             Magnifier(p, {10, 10}, 7);
             p.setPen(InkPen(1.6));
             p.drawLine(QPointF(7, 10), QPointF(13, 10));
             p.drawLine(QPointF(10, 7), QPointF(10, 13));
         }},
        {"ZoomAll",
         [](QPainter& p) {
             p.setPen(InkPen(1.4, kBlue));
             for (const QPointF c :
                  {QPointF(2, 2), QPointF(22, 2), QPointF(2, 22), QPointF(22, 22)}) {
                 // dx and dy turn each corner's two strokes inward. The corner at (2, 2) gets +5
                 // and the one at (22, 22) gets −5, giving four corner brackets.
                 const qreal dx = c.x() < 12 ? 5 : -5;
                 const qreal dy = c.y() < 12 ? 5 : -5;
                 p.drawLine(c, c + QPointF(dx, 0));
                 p.drawLine(c, c + QPointF(0, dy));
             }
             Magnifier(p, {10.5, 10.5}, 5.5);
         }},
        {"ZoomSelected",
         [](QPainter& p) {
             DashedFrame(p, {2, 2, 20, 20});
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(255, 230, 90));
             p.drawRect(QRectF(5, 5, 6, 5));
             Magnifier(p, {12, 12}, 5);
         }},
        {"New", [](QPainter& p) { Page(p); }},
        {"Open",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(235, 190, 80));
             p.drawPolygon(QPolygonF({QPointF(2.5, 6), QPointF(9, 6), QPointF(11, 8),
                                      QPointF(20, 8), QPointF(20, 19.5), QPointF(2.5, 19.5)}));
             p.setBrush(QColor(250, 215, 120));
             p.drawPolygon(QPolygonF(
                 {QPointF(2.5, 19.5), QPointF(6, 11), QPointF(22.5, 11), QPointF(20, 19.5)}));
         }},
        {"Save",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(6.5, 3, 11, 7));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(7, 14, 10, 7));
             p.setBrush(kInk);
             p.drawRect(QRectF(13.5, 4.5, 2, 4));
         }},
        {"Print",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 2.5, 10, 7));
             p.setBrush(QColor(150, 150, 150));
             p.drawRoundedRect(QRectF(2.5, 9, 19, 8), 1.5, 1.5);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 14, 10, 7.5));
             p.setPen(InkPen(0.8));
             p.drawLine(QPointF(9, 17), QPointF(15, 17));
             p.drawLine(QPointF(9, 19), QPointF(15, 19));
         }},
        {"Rotate",
         [](QPainter& p) {
             p.setPen(InkPen(2, kBlue));
             p.setBrush(Qt::NoBrush);
             // Qt angles are in sixteenths of a degree. The arc starts at 100° and sweeps 290°
             // anticlockwise to 30°, leaving a 70° gap between 30° and 100°.
             p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 290 * 16);
             p.setBrush(kBlue);
             p.setPen(InkPen(1, kBlue));
             p.drawPolygon(QPolygonF({QPointF(10.5, 1), QPointF(15.5, 4.5), QPointF(10, 8)}));
         }},
        {"MirrorH", [](QPainter& p) { Mirror(p, true); }},
        {"MirrorV", [](QPainter& p) { Mirror(p, false); }},
        {"Address",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 1.5, 1.5);
             p.setBrush(QColor(120, 150, 200));
             p.drawEllipse(QRectF(5, 8, 5, 5));
             // A chord from 0° to 180° fills the upper half of the 7 × 6 ellipse below the circle.
             p.drawChord(QRectF(4, 13, 7, 6), 0, 180 * 16);
             p.setPen(InkPen(1.1));
             p.drawLine(QPointF(13, 9), QPointF(19, 9));
             p.drawLine(QPointF(13, 12), QPointF(19, 12));
             p.drawLine(QPointF(13, 15), QPointF(17, 15));
         }},
        {"Calculator",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(90, 90, 90));
             p.drawRoundedRect(QRectF(5, 2.5, 14, 19), 1.5, 1.5);
             p.setBrush(QColor(200, 230, 200));
             p.drawRect(QRectF(7, 4.5, 10, 4));
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             // A 3 × 3 grid of 2.4-unit squares at a 3.6-unit pitch. Columns start at x 7, 10.6
             // and 14.2, so the last one ends at 16.6, inside the body that ends at 19.
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 3; ++col)
                     p.drawRect(QRectF(7 + col * 3.6, 10.5 + row * 3.6, 2.4, 2.4));
         }},
        {"Help",
         [](QPainter& p) {
             p.setPen(InkPen(1.2, kBlue));
             p.setBrush(kBlue);
             p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
             QFont f = p.font();
             // Pixel size is in grid units, so the glyph grows with the icon just as the strokes
             // do.
             f.setPixelSize(15);
             f.setBold(true);
             p.setFont(f);
             p.setPen(Qt::white);
             p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {"Simulation",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(60, 160, 80));
             p.drawPolygon(QPolygonF({QPointF(6, 3.5), QPointF(20, 12), QPointF(6, 20.5)}));
         }},
        {"NET",
         [](QPainter& p) {
             p.setPen(InkPen(1.1));
             // Draws a w-wide box whose height is 0.8·w. The roof triangle is one unit wider on
             // each side, with its peak 0.6·w above the box.
             const auto house = [&](qreal x, qreal y, qreal w, QColor roof) {
                 p.setBrush(Qt::white);
                 p.drawRect(QRectF(x, y, w, w * 0.8));
                 p.setBrush(roof);
                 p.drawPolygon(QPolygonF(
                     {QPointF(x - 1, y), QPointF(x + w / 2, y - w * 0.6), QPointF(x + w + 1, y)}));
             };
             house(2.5, 11, 8, QColor(200, 70, 50));
             house(13.5, 13, 8, QColor(200, 70, 50));
             // The third, smaller house sits between and above the other two.
             house(9, 5, 6, QColor(170, 60, 40));
         }},
        {"LIN",
         [](QPainter& p) {
             p.setPen(InkPen(1.8));
             p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 3.5));
         }},
        {"REC",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3, 6, 18, 12));
         }},
        {"CIR",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(2.5, 5.5, 19, 13));
         }},
        {"RRE",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(3, 6, 18, 12), 4, 4);
         }},
        {"RAU",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.setBrush(Qt::NoBrush);
             p.drawPolygon(
                 QPolygonF({QPointF(12, 3), QPointF(21.5, 12), QPointF(12, 21), QPointF(2.5, 12)}));
         }},
        {"POL",
         [](QPainter& p) {
             p.setPen(InkPen(1.6));
             p.drawPolyline(QPolygonF({QPointF(2.5, 19), QPointF(8, 6), QPointF(13, 16),
                                       QPointF(18, 5), QPointF(21.5, 12)}));
         }},
        {"POG",
         [](QPainter& p) {
             p.setPen(InkPen(1.4));
             p.setBrush(QColor(192, 192, 192));
             p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(21, 9.5), QPointF(17.5, 20.5),
                                      QPointF(6.5, 20.5), QPointF(3, 9.5)}));
         }},
        {"TEX",
         [](QPainter& p) {
             // A fixed font family is requested. If it is not installed, Qt substitutes another
             // font.
             QFont f(QStringLiteral("Liberation Serif"));
             f.setPixelSize(20);
             f.setBold(true);
             p.setFont(f);
             p.setPen(kInk);
             p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
         }},
        {"DIM",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.drawLine(QPointF(3, 8), QPointF(3, 20));
             p.drawLine(QPointF(21, 8), QPointF(21, 20));
             p.drawLine(QPointF(3, 14), QPointF(21, 14));
             p.setBrush(kInk);
             p.drawPolygon(QPolygonF({QPointF(3, 14), QPointF(7.5, 12), QPointF(7.5, 16)}));
             p.drawPolygon(QPolygonF({QPointF(21, 14), QPointF(16.5, 12), QPointF(16.5, 16)}));
             QFont f = p.font();
             // The label is 7 grid units high and sits in the band above the dimension line,
             // between the two extension lines.
             f.setPixelSize(7);
             p.setFont(f);
             p.drawText(QRectF(3, 3, 18, 9), Qt::AlignCenter, QStringLiteral("10 m"));
         }},
        {"DOT",
         [](QPainter& p) {
             p.setPen(InkPen(1.4));
             // Four 14-unit lines through the centre, at 0°, 45°, 90° and 135°, form an
             // eight-pointed star.
             for (int i = 0; i < 4; ++i) {
                 p.save();
                 p.translate(12, 12);
                 p.rotate(45 * i);
                 p.drawLine(QPointF(-7, 0), QPointF(7, 0));
                 p.restore();
             }
         }},
        {"IMP",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 4, 19, 16));
             p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
             p.drawLine(QPointF(2.5, 17), QPointF(21.5, 17));
             p.setPen(InkPen(1.6));
             p.drawLine(QPointF(6, 7), QPointF(18, 7));
             p.setPen(InkPen(1));
             p.drawLine(QPointF(5, 12.5), QPointF(19, 12.5));
             p.drawLine(QPointF(5, 14.5), QPointF(15, 14.5));
         }},
        {"BMP",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(QColor(180, 220, 250));
             p.drawRect(QRectF(2.5, 4, 19, 16));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(60, 150, 60));
             p.drawPolygon(QPolygonF({QPointF(3, 19.5), QPointF(9, 10), QPointF(13, 15),
                                      QPointF(16, 12), QPointF(21, 19.5)}));
             p.setBrush(QColor(245, 200, 40));
             p.drawEllipse(QRectF(15, 5.5, 4, 4));
         }},
        {"YON",
         [](QPainter& p) {
             p.setPen(InkPen(1.2));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 4, 19, 16));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(2.5, 15, 9.5, 5));
             p.drawRect(QRectF(12, 15, 9.5, 5));
             QFont f = p.font();
             f.setPixelSize(8);
             f.setBold(true);
             p.setFont(f);
             p.setPen(kInk);
             p.drawText(QRectF(2.5, 4, 19, 11), Qt::AlignCenter, QStringLiteral("?"));
         }},
    };
    return drawings;
}

bool IsComponentCode(const QString& name) {
    // These names are drawn from their shape definitions rather than the table. Matching is exact
    // and case-sensitive.
    static const QStringList codes = {"KEM", "KES", "KER", "AEO", "RU",  "RUB",
                                      "RKB", "OMA", "KLG", "EST", "CON", "REG",
                                      "AEK", "VFL", "VBE", "VMU", "VRI", "VSC"};
    return codes.contains(name);
}

// A component kind drawn by its own shape, without label, fitted into the square.
void PaintComponent(QPainter& painter, const QString& code, const QRect& rect) {
    // A local model using the standard shape kinds. A code it cannot create paints nothing.
    TCadModel drawing(&StandardShapeKinds());
    TCadShape* shape = drawing.CreateShape(code.toStdString(), "", 0, 0);
    if (!shape)
        return;
    // These are set before the bounds are measured, so the fit uses the shape as it will be
    // painted.
    shape->TextPos = 0;
    shape->SetDirection(3);
    const TWorldBounds b = shape->GetBounds();
    // Each side is at least 1, so a degenerate shape cannot make the zoom divide by zero.
    const double w = std::max(1.0, b.MaxX - b.MinX);
    const double h = std::max(1.0, b.MaxY - b.MinY);
    TCadView view;
    view.Width = rect.width();
    view.Height = rect.height();
    // A little room for the ports that stick out of the box.
    view.Zoom = std::min(rect.width() / w, rect.height() / h) * 0.84;
    // The origin is pulled back by half the spare world extent, which centres the shape. For a 24
    // × 24 rect and a 50 × 30 shape, zoom is min(0.48, 0.8)·0.84 ≈ 0.403. The rect then covers
    // about 59.5 world units each way, so OrgX is MinX − 4.76 and OrgY is MinY − 14.76.
    view.OrgX = b.MinX - (rect.width() / view.Zoom - w) / 2;
    view.OrgY = b.MinY - (rect.height() / view.Zoom - h) / 2;
    drawing.SetView(&view);
    painter.save();
    // The view maps onto 0..Width and 0..Height, so the painter is shifted to the rect's corner;
    // restore undoes the shift.
    painter.translate(rect.topLeft());
    QPainterCanvas canvas(painter);
    drawing.Paint(canvas);
    painter.restore();
    // The view is a local declared after the model, so it is destroyed first. Detaching it keeps
    // the model from pointing at a destroyed view.
    drawing.SetView(nullptr);
}

void PaintPictogram(QPainter& painter, const QString& name, const QRect& rect, bool enabled) {
    painter.save();
    // Disabled icons are painted at 35 % opacity. The enclosing save and restore keep this and the
    // transforms from reaching the caller's painter.
    if (!enabled)
        painter.setOpacity(0.35);
    // Component codes are checked first. A name in neither list paints nothing.
    if (IsComponentCode(name)) {
        PaintComponent(painter, name, rect);
    } else if (const auto it = HandDrawn().find(name); it != HandDrawn().end()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.translate(rect.topLeft());
        // Maps the 24-unit grid onto the rect. A 48 × 32 rect gives factors 2 and 1.333, so
        // non-square rects stretch the drawing.
        painter.scale(rect.width() / 24.0, rect.height() / 24.0);
        it->second(painter);
    }
    painter.restore();
}

// Paints the pictogram anew for every size and pixel ratio it is asked for.
class PictogramEngine : public QIconEngine {
public:
    explicit PictogramEngine(QString name) : name_(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Any mode other than Disabled paints at full opacity. The icon state is ignored.
        PaintPictogram(*painter, name_, rect, mode != QIcon::Disabled);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Plain pixmap requests are rendered at a device pixel ratio of 1.
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size: device pixels; scale: the device pixel ratio the pixmap is for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Paints in logical pixels. A 48 × 48 request at scale 2 gives a 24 × 24 rect, and the
        // pixmap's ratio supplies the extra resolution.
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }
    // Copies only the name, since nothing else is kept and every request repaints.
    QIconEngine* clone() const override { return new PictogramEngine(name_); }
    QString key() const override { return QStringLiteral("QuelmoPictogram"); }

private:
    QString name_;
};

} // namespace

bool HasPictogram(const QString& name) {
    // True for any name that either painting path can draw.
    return IsComponentCode(name) || HandDrawn().count(name) > 0;
}

QIcon Pictogram(const QString& name) {
    // Unknown names give a null QIcon instead of an engine that would paint nothing.
    if (!HasPictogram(name))
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new PictogramEngine(name));
}

} // namespace quelmo
