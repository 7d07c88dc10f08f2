/*
 * Hosts one drawing on a Qt widget. It owns the engine's view state, attaches it to a model, and
 * paints the model through that view into an off-screen pixmap before copying it to the screen.
 * View changes, resizes and ResetView emit viewChanged. A rubber band is drawn on the screen over
 * the copied picture, so it never enters the buffer. Mouse events are only forwarded as signals.
 */
#include "schematic/ui/cad_view_widget.h"

#include "schematic/drawing.h"
#include "schematic/painter/painter_canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace quelmo {

CadViewWidget::CadViewWidget(QWidget* parent) : QWidget(parent) {
    // The surface paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers move events with no button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    view_.Width = width();
    view_.Height = height();
    view_.OnChange = [this] {
        update();
        emit viewChanged();
    };
}

CadViewWidget::~CadViewWidget() {
    // The model is detached only while it still maps through this view, so a view that took it
    // over keeps it.
    if (model_ && model_->AttachedView() == &view_)
        model_->SetView(nullptr);
}

void CadViewWidget::SetModel(TCadModel* model) {
    if (model_ && model_->AttachedView() == &view_)
        model_->SetView(nullptr);
    model_ = model;
    if (model_)
        model_->SetView(&view_);
    update();
}

TCadShape* CadViewWidget::ShapeAtPoint(QPoint p) const {
    if (!model_)
        return nullptr;
    return model_->ShapeAt({p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2});
}

void CadViewWidget::ZoomAll() {
    if (!model_)
        return;
    if (model_->Extents(false).IsEmpty()) {
        ResetView();
        return;
    }
    view_.ZoomToExtents(*model_, false);
}

bool CadViewWidget::ZoomSelected() {
    if (!model_ || !model_->AnySelected() || model_->Extents(true).IsEmpty()) {
        QApplication::beep();
        return false;
    }
    view_.ZoomToExtents(*model_, true);
    return true;
}

void CadViewWidget::ResetView() {
    view_.OrgX = -10;
    view_.OrgY = -10;
    view_.Zoom = 0.9;
    view_.ShowParent = view_.ShowKUE = view_.ShowBUE = view_.ShowGEW = view_.ShowREG = true;
    update();
    emit viewChanged();
}

void CadViewWidget::PaintContents(TCanvas& canvas) {
    view_.Paint(canvas, model_);
}

void CadViewWidget::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // The buffer is reallocated only when the device-pixel size or ratio changes. A 200 by 100
    // widget at ratio 2 gets a 400 by 200 pixmap, painted in logical coordinates.
    if (buffer_.size() != pixels || buffer_.devicePixelRatio() != ratio) {
        buffer_ = QPixmap(pixels);
        buffer_.setDevicePixelRatio(ratio);
    }
    {
        // The painter on the buffer ends with this scope, before the buffer is drawn to the
        // screen.
        QPainter painter(&buffer_);
        QPainterCanvas canvas(painter);
        PaintContents(canvas);
    }
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer_);
    if (!rubberBand_.isNull()) {
        QPen pen(Qt::black);
        pen.setStyle(bandDashed_ ? Qt::DashLine : Qt::SolidLine);
        screen.setPen(pen);
        screen.setBrush(Qt::NoBrush);
        const QRect& r = rubberBand_;
        switch (bandShape_) {
        case BandShape::Rectangle:
            screen.drawRect(r);
            break;
        case BandShape::RoundedRectangle:
            screen.drawRoundedRect(r, 15, 15);
            break;
        case BandShape::Rhombus: {
            const QPoint c = r.center();
            const QPoint corners[] = {{c.x(), r.top()}, {r.right(), c.y()}, {c.x(), r.bottom()},
                                      {r.left(), c.y()}};
            screen.drawPolygon(corners, 4);
            break;
        }
        case BandShape::Line:
            screen.drawLine(bandFrom_, bandTo_);
            break;
        case BandShape::Ellipse:
            screen.drawEllipse(r);
            break;
        case BandShape::Cross:
            // Setting a plain colour replaces the pen, so the cross is solid whatever bandDashed_
            // holds.
            screen.setPen(Qt::gray);
            screen.drawLine(bandFrom_, bandTo_);
            screen.drawLine(QPoint(bandFrom_.x(), bandTo_.y()), QPoint(bandTo_.x(), bandFrom_.y()));
            break;
        }
    }
}

void CadViewWidget::SetRubberBand(const QRect& band) {
    // Skips the repaint when the same dashed rectangle is already shown.
    if (band == rubberBand_ && bandDashed_ && bandShape_ == BandShape::Rectangle)
        return;
    rubberBand_ = band;
    bandShape_ = BandShape::Rectangle;
    bandDashed_ = true;
    update();
}

void CadViewWidget::SetRubberBand(QPoint from, QPoint to, BandShape shape) {
    // A line from a point to itself still shows, so the band is never null while dragging.
    rubberBand_ = QRect(from, to).normalized();
    // A null rectangle arises when to lies one pixel up and left of from, e.g. (5, 5) to (4, 4);
    // it becomes a 1 by 1 rectangle at from.
    if (rubberBand_.isNull())
        rubberBand_ = QRect(from, QSize(1, 1));
    bandFrom_ = from;
    bandTo_ = to;
    bandShape_ = shape;
    bandDashed_ = false;
    update();
}

void CadViewWidget::resizeEvent(QResizeEvent* event) {
    // The view takes the new size before viewChanged is emitted, so listeners read the new size.
    view_.Width = width();
    view_.Height = height();
    QWidget::resizeEvent(event);
    emit viewChanged();
}

void CadViewWidget::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
}

void CadViewWidget::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
}

void CadViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
}

void CadViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    emit mouseDoubleClicked(event);
}

} // namespace quelmo
