/*
 * Implements the drawing canvas on a QPainter, translating the canvas's pen, brush, font,
 * rectangle and point types into Qt's. Each figure call first loads the current Pen and Brush
 * through UsePenAndBrush, so an attribute change on the canvas takes effect at the next call.
 * FillRect, SetPixel and TextOut set what they need themselves. The painter is only referenced, so
 * its owner must keep it alive and begun while the canvas is in use. The three arc figures share
 * one path that turns start and end points into Qt's sixteenth-degree angles.
 */
#include "schematic/painter/painter_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

namespace quelmo {

namespace {

// Only red, green and blue are taken, so the resulting colour is fully opaque.
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The explicit length means the view need not end in a zero byte.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A Clear pen draws nothing whatever its width. Widths below 1 become 1; wider pens get round caps
// and joins, while 1-pixel pens keep square caps and mitre joins.
QPen ToQPen(const TPen& p) {
    if (p.Style == TPenStyle::Clear)
        return QPen(Qt::NoPen);
    QPen q(ToQColor(p.Color));
    q.setWidth(std::max(1, p.Width));
    q.setCapStyle(p.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
    q.setJoinStyle(p.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    switch (p.Style) {
    case TPenStyle::Dash:
        q.setStyle(Qt::DashLine);
        break;
    case TPenStyle::Dot:
        q.setStyle(Qt::DotLine);
        break;
    case TPenStyle::DashDot:
        q.setStyle(Qt::DashDotLine);
        break;
    case TPenStyle::DashDotDot:
        q.setStyle(Qt::DashDotDotLine);
        break;
    // InsideFrame, Solid and any other style draw as a solid line.
    default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    return q;
}

QBrush ToQBrush(const TBrush& b) {
    const QColor c = ToQColor(b.Color);
    switch (b.Style) {
    case TBrushStyle::Solid:
        return QBrush(c);
    case TBrushStyle::Clear:
        return QBrush(Qt::NoBrush);
    case TBrushStyle::Horizontal:
        return QBrush(c, Qt::HorPattern);
    case TBrushStyle::Vertical:
        return QBrush(c, Qt::VerPattern);
    case TBrushStyle::FDiagonal:
        return QBrush(c, Qt::BDiagPattern);
    case TBrushStyle::BDiagonal:
        return QBrush(c, Qt::FDiagPattern);
    case TBrushStyle::Cross:
        return QBrush(c, Qt::CrossPattern);
    case TBrushStyle::DiagCross:
        return QBrush(c, Qt::DiagCrossPattern);
    }
    // Reached only for values outside the enum.
    return QBrush(Qt::NoBrush);
}

QFont ToQFont(const TFont& f) {
    QFont q(QString::fromStdString(f.Name));
    // Sized in pixels, not points, so text height follows screen pixels; zero or negative heights
    // become 1 pixel.
    q.setPixelSize(std::max(1, f.Height));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    return q;
}

// The outline of a rectangle through both corners, as the canvas promises.
QRectF OutlineRect(const TRect& r) {
    // Normalising orders the corners so width and height are never negative: corners (10,20) and
    // (2,5) give a box at (2,5), 8 wide and 15 high.
    const TRect n = r.Normalized();
    return QRectF(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top);
}

QPolygon ToQPolygon(std::span<const TPoint> points) {
    QPolygon q;
    q.reserve(qsizetype(points.size()));
    for (const TPoint& p : points)
        q << QPoint(p.X, p.Y);
    return q;
}

// Only the two Xor modes map to raster operations; Copy and every other mode paint over.
QPainter::CompositionMode CompositionOf(TPenMode mode) {
    switch (mode) {
    case TPenMode::Xor:
        return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::NotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Angle of a point seen from the centre, degrees counter-clockwise on the screen from 3 o'clock.
double AngleOf(double cx, double cy, TPoint p) {
    // Screen Y grows downward, so cy - p.Y makes points above the centre positive: centre (0,0)
    // and point (0,-10) give 90 degrees.
    return std::atan2(cy - p.Y, p.X - cx) * 180 / std::numbers::pi;
}

} // namespace

// Figures stay aliased to match the pixels on screen; only text is smoothed.
QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void QPainterCanvas::UsePenAndBrush(bool filled) {
    painter_.setPen(ToQPen(Pen));
    painter_.setBrush(filled ? ToQBrush(Brush) : QBrush(Qt::NoBrush));
    // Raster operations exist only on images; other devices draw over.
    const auto mode = CompositionOf(Pen.Mode);
    // On an engine without raster operations an Xor pen leaves whatever composition mode was set
    // before.
    if (mode == QPainter::CompositionMode_SourceOver ||
        painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        painter_.setCompositionMode(mode);
}

void QPainterCanvas::Line(TPoint from, TPoint to) {
    UsePenAndBrush(false);
    painter_.drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
}

void QPainterCanvas::Polyline(std::span<const TPoint> points) {
    UsePenAndBrush(false);
    painter_.drawPolyline(ToQPolygon(points));
}

void QPainterCanvas::Polygon(std::span<const TPoint> points) {
    UsePenAndBrush(true);
    painter_.drawPolygon(ToQPolygon(points));
}

void QPainterCanvas::Rectangle(const TRect& r) {
    UsePenAndBrush(true);
    painter_.drawRect(OutlineRect(r));
}

// No pen is used and no outline is drawn; only the brush colours the area.
void QPainterCanvas::FillRect(const TRect& r) {
    const TRect n = r.Normalized();
    painter_.fillRect(QRect(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top), ToQBrush(Brush));
}

void QPainterCanvas::RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    UsePenAndBrush(true);
    // The canvas gives full corner ellipse sizes and Qt takes radii, hence the halving: corners 20
    // × 10 become radii 10 × 5.
    painter_.drawRoundedRect(OutlineRect(r), cornerWidth / 2.0, cornerHeight / 2.0,
                             Qt::AbsoluteSize);
}

void QPainterCanvas::Ellipse(const TRect& r) {
    UsePenAndBrush(true);
    painter_.drawEllipse(OutlineRect(r));
}

void QPainterCanvas::DrawArcFigure(Figure figure, const TRect& r, TPoint start, TPoint end) {
    const QRectF box = OutlineRect(r);
    const double cx = box.center().x(), cy = box.center().y();
    // The start and end points only give directions from the box centre; the figure runs
    // counter-clockwise from start to end.
    const double from = AngleOf(cx, cy, start);
    double span = AngleOf(cx, cy, end) - from;
    // A negative or zero span is wrapped to positive, so equal start and end points draw a full
    // 360 degrees; a start at 90 and an end at 0 give -90, then 270.
    while (span <= 0)
        span += 360;
    // Qt measures arc angles in sixteenths of a degree: 90 degrees becomes 1440.
    const int a = int(std::lround(from * 16));
    const int s = int(std::lround(span * 16));
    // Only the open arc stays unfilled; chord and pie take the brush.
    UsePenAndBrush(figure != Figure::Arc);
    switch (figure) {
    case Figure::Arc:
        painter_.drawArc(box, a, s);
        break;
    case Figure::Chord:
        painter_.drawChord(box, a, s);
        break;
    case Figure::Pie:
        painter_.drawPie(box, a, s);
        break;
    }
}

void QPainterCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    DrawArcFigure(Figure::Arc, r, start, end);
}

void QPainterCanvas::Chord(const TRect& r, TPoint start, TPoint end) {
    DrawArcFigure(Figure::Chord, r, start, end);
}

void QPainterCanvas::Pie(const TRect& r, TPoint start, TPoint end) {
    DrawArcFigure(Figure::Pie, r, start, end);
}

void QPainterCanvas::TextOut(TPoint at, std::string_view text, TTextAlign align, int escapement) {
    // Zero-height fonts and empty texts draw nothing, not even a background.
    if (Font.Height <= 0 || text.empty())
        return;
    const QFont font = ToQFont(Font);
    const QFontMetrics fm(font);
    const QString s = ToQString(text);
    const int w = fm.horizontalAdvance(s);
    // Horizontal offset from the reference point: a centred text 40 pixels wide starts 20 pixels
    // left of it.
    const double dx = align.Horizontal == THorzAlign::Left     ? 0
                      : align.Horizontal == THorzAlign::Center ? -w / 2.0
                                                               : -w;
    // Offset from the reference point to the baseline: Top moves down by the ascent, Baseline
    // keeps it, and the remaining alignment moves up by the descent.
    const double baseline = align.Vertical == TVertAlign::Top        ? fm.ascent()
                            : align.Vertical == TVertAlign::Baseline ? 0
                                                                     : -fm.descent();
    // Saving and restoring limits the translation, rotation, font, pen and composition change to
    // this text.
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.translate(at.X, at.Y);
    // Escapement is in tenths of a degree; Qt turns clockwise on screen, hence the minus sign, so
    // 900 turns the text 90 degrees counter-clockwise.
    if (escapement != 0)
        painter_.rotate(-escapement / 10.0);
    // Only a solid brush paints a background, a box from the ascent line down over the full font
    // height.
    if (Brush.Style == TBrushStyle::Solid)
        painter_.fillRect(QRectF(dx, baseline - fm.ascent(), w, fm.height()),
                          ToQColor(Brush.Color));
    painter_.setFont(font);
    painter_.setPen(ToQColor(Font.Color));
    painter_.drawText(QPointF(dx, baseline), s);
    painter_.restore();
}

TSize QPainterCanvas::TextExtent(std::string_view text) {
    // Returns a zero size for a non-positive font height; otherwise the text's advance width and
    // the font's line height.
    if (Font.Height <= 0)
        return {};
    const QFontMetrics fm(ToQFont(Font));
    return {fm.horizontalAdvance(ToQString(text)), fm.height()};
}

void QPainterCanvas::SetPixel(TPoint at, TColor color) {
    // Overwrites the painter's pen; the next figure call loads the canvas pen again through
    // UsePenAndBrush.
    painter_.setPen(QPen(ToQColor(color), 1));
    painter_.drawPoint(at.X, at.Y);
}

void QPainterCanvas::DrawBitmap(const TRect& target, const TBitmap& bitmap) {
    // Empty bitmaps draw nothing. Qt reads the pixels in place as 32-bit ARGB rows of Width × 4
    // bytes, so they must stay valid while drawImage runs.
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return;
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width,
                       bitmap.Height, bitmap.Width * 4, QImage::Format_ARGB32);
    const TRect n = target.Normalized();
    painter_.drawImage(QRectF(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top), image);
}

bool QPainterCanvas::DrawPictureFile(const TRect& target, const std::string& path, bool stretch) {
    const QImage image(QString::fromStdString(path));
    // Returns false and draws nothing when Qt cannot load the file.
    if (image.isNull())
        return false;
    const TRect n = target.Normalized();
    // A stretched picture fills the target; otherwise it is drawn at its own size from the
    // target's top-left corner and may overrun it.
    if (stretch)
        painter_.drawImage(QRectF(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top), image);
    else
        painter_.drawImage(QPoint(n.Left, n.Top), image);
    return true;
}

void QPainterCanvas::SetClipRect(const TRect& r) {
    const TRect n = r.Normalized();
    // Replaces any earlier clip rather than intersecting with it.
    painter_.setClipRect(QRect(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top));
}

void QPainterCanvas::ResetClip() {
    painter_.setClipping(false);
}

} // namespace quelmo
