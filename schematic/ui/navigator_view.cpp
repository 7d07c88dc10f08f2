/*
 * Keeps a private model holding the red, unfilled rectangle it creates, and paints the main
 * surface's drawing under it through this widget's own view. UpdateFromMain fits the main
 * drawing's extents, together with the main visible area, into the widget and puts the rectangle's
 * corner at the main origin. A left-button drag on the rectangle moves it and copies its corner
 * into the main view's origin on every move; releasing the button refits. The main widget is held
 * by reference and must outlive this one.
 */
#include "schematic/ui/navigator_view.h"

#include "schematic/drawing.h"
#include "schematic/shape_kinds.h"

#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <vector>

namespace quelmo {

NavigatorView::NavigatorView(CadViewWidget& main, QWidget* parent)
    : CadViewWidget(parent), main_(main),
      overview_(std::make_unique<TCadModel>(&StandardShapeKinds())) {
    overview_->Name = "Übersicht";
    frame_ = overview_->CreateShape("REC", "Ausschnitt", 0, 0);
    frame_->Brush.Color = clRed;
    frame_->Brush.Style = TBrushStyle::Clear;
    frame_->Pen.Color = clRed;
    frame_->Solid = true;
    // The navigator's own view starts at origin 0,0 with zoom 1 until UpdateFromMain sets its
    // mapping.
    View().OrgX = 0;
    View().OrgY = 0;
    View().Zoom = 1;
    SetModel(overview_.get());
    setToolTip(QString::fromUtf8("Navigator"));
}

NavigatorView::~NavigatorView() {
    // Detaches the overview model before the unique_ptr member destroys it, so the base widget is
    // never left pointing at a deleted model.
    SetModel(nullptr);
}

void NavigatorView::UpdateFromMain() {
    // While the frame is dragged the navigator keeps its mapping; letting go updates it.
    if (dragged_)
        return;
    const TCadView& mv = main_.View();
    TWorldBounds b = main_.Model() ? main_.Model()->Extents(false) : TWorldBounds{};
    const double visibleW = mv.Width / mv.Zoom;
    const double visibleH = mv.Height / mv.Zoom;
    // The bounds also grow to cover the main visible area, so the rectangle stays inside the
    // navigator even when the main view shows empty space beyond the drawing.
    b.MinX = std::min(mv.OrgX, b.MinX);
    b.MinY = std::min(mv.OrgY, b.MinY);
    b.MaxX = std::max(mv.OrgX + visibleW, b.MaxX);
    b.MaxY = std::max(mv.OrgY + visibleH, b.MaxY);
    const double zx = View().Width / (b.MaxX - b.MinX);
    const double zy = View().Height / (b.MaxY - b.MinY);
    // The smaller axis zoom fits both directions. For example, a 200 × 100 navigator and 1000 ×
    // 1000 bounds give zx 0.2, zy 0.1 and z 0.1.
    const double z = std::min(zx, zy);
    // The rectangle's first corner is the main origin in world units, which MoveMainOrigin later
    // copies back.
    frame_->X1 = mv.OrgX;
    frame_->Y1 = mv.OrgY;
    frame_->X2 = frame_->X1 + visibleW * zx / z;
    frame_->Y2 = frame_->Y1 + visibleH * zy / z;
    View().SetOriginAndZoom(b.MinX, b.MinY, z);
    update();
}

void NavigatorView::PaintContents(TCanvas& canvas) {
    View().PaintBackground(canvas);
    // The main drawing in small, mapped through this view for the moment of painting. Texts
    // fit their boxes to the zoom they are painted at, so the boxes are put back afterwards.
    if (TCadModel* drawing = main_.Model()) {
        std::vector<std::array<double, 4>> boxes;
        boxes.reserve(drawing->Shapes().size());
        // The boxes are recorded before painting and written back by index afterwards, which
        // relies on painting neither adding nor removing shapes.
        for (const auto& s : drawing->Shapes())
            boxes.push_back({s->X1, s->Y1, s->X2, s->Y2});
        // The drawing borrows this view only for the Paint call and then gets back whatever view
        // it had.
        TCadView* shown = drawing->AttachedView();
        drawing->SetView(&View());
        drawing->Paint(canvas);
        drawing->SetView(shown);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            TCadShape& s = *drawing->Shapes()[i];
            s.X1 = boxes[i][0];
            s.Y1 = boxes[i][1];
            s.X2 = boxes[i][2];
            s.Y2 = boxes[i][3];
        }
    }
    // The overview model is painted last so the rectangle lies over the drawing.
    overview_->Paint(canvas);
}

void NavigatorView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Whatever overview shape lies under the press becomes the drag target. A press on empty space
    // leaves dragged_ null and moves nothing.
    dragged_ = ShapeAtPoint(event->position().toPoint());
    last_ = event->position().toPoint();
}

void NavigatorView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragged_)
        return;
    const QPoint p = event->position().toPoint();
    // Moves by the delta since the previous event, then stores the point so each move adds only
    // the new step.
    dragged_->MoveBy(p.x() - last_.x(), p.y() - last_.y());
    last_ = p;
    update();
    MoveMainOrigin();
}

void NavigatorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragged_)
        return;
    // Cleared before UpdateFromMain, which returns early while a drag is in progress.
    dragged_ = nullptr;
    MoveMainOrigin();
    UpdateFromMain();
}

void NavigatorView::MoveMainOrigin() {
    main_.View().SetOrigin(frame_->X1, frame_->Y1);
}

} // namespace quelmo
