#pragma once

#include "schematic/view.h"

#include <QPixmap>
#include <QWidget>

#include <string>

namespace quelmo {

class TCadModel;
class TCadShape;

// The drawing surface: shows one drawing through the engine's view state (origin, zoom, grid,
// show switches) and paints it into an off-screen picture at the screen's pixel ratio, which is
// copied in one block, so dragging does not flicker and lines stay crisp on dense screens.
// World and screen coordinates are the widget's logical pixels. Mouse input is passed on as
// signals; what it does to the drawing belongs to the window.
class CadViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CadViewWidget(QWidget* parent = nullptr);
    ~CadViewWidget() override;

    TCadView& View() { return view_; }
    const TCadView& View() const { return view_; }
    TCadModel* Model() const { return model_; }
    // Shows the drawing (nullptr: only the background) and makes this view the one its shapes
    // map through; the previous drawing is detached.
    void SetModel(TCadModel* model);

    // The topmost shape within two pixels of the point, or nullptr.
    TCadShape* ShapeAtPoint(QPoint p) const;
    // Zooms to the visible shapes; an empty drawing returns to the start view.
    void ZoomAll();
    // Zooms to the selection; false (and a beep) when nothing is selected.
    bool ZoomSelected();
    // The start view of a new project: zoom 0.9, origin (-10, -10), every link shown.
    void ResetView();

    // The outline a rubber-band placement draws.
    enum class BandShape { Rectangle, RoundedRectangle, Rhombus, Line, Ellipse, Cross };
    // A dashed frame drawn over the drawing while a selection rectangle is dragged; an empty
    // rectangle removes it.
    void SetRubberBand(const QRect& band);
    // The solid outline of a shape being placed by dragging from one point to another; a line
    // keeps its direction. A cross is the gray mark of a click, from corner to corner.
    void SetRubberBand(QPoint from, QPoint to, BandShape shape);
    QRect RubberBand() const { return rubberBand_; }
    BandShape RubberBandShape() const { return bandShape_; }

    // The off-screen picture of the last painting, in device pixels.
    const QPixmap& Buffer() const { return buffer_; }

    QSize sizeHint() const override { return {200, 100}; }

signals:
    // Origin, zoom or a show switch changed.
    void viewChanged();
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void mouseDoubleClicked(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Paints what lies under the drawing; the navigator adds the main drawing here.
    virtual void PaintContents(TCanvas& canvas);

private:
    TCadView view_;
    TCadModel* model_ = nullptr;
    QPixmap buffer_;
    QRect rubberBand_;
    QPoint bandFrom_, bandTo_;
    BandShape bandShape_ = BandShape::Rectangle;
    bool bandDashed_ = true;
};

} // namespace quelmo
