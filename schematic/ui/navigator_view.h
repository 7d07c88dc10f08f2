#pragma once

#include "schematic/ui/cad_view_widget.h"

#include <memory>

namespace quelmo {

class CadViewWidget;
class TCadModel;
class TCadShape;

// The overview beside the drawing surface: the whole drawing in small with a red rectangle
// "Ausschnitt" where the surface's visible area lies. Dragging the rectangle moves the
// surface's origin.
class NavigatorView : public CadViewWidget {
    Q_OBJECT
public:
    // main: the surface whose visible area the rectangle shows.
    explicit NavigatorView(CadViewWidget& main, QWidget* parent = nullptr);
    ~NavigatorView() override;

    // Fits the main drawing and the surface's visible area into the navigator.
    void UpdateFromMain();
    TCadShape* Frame() const { return frame_; }
    TCadModel& Overview() const { return *overview_; }

protected:
    void PaintContents(TCanvas& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MoveMainOrigin();

    CadViewWidget& main_;
    std::unique_ptr<TCadModel> overview_;
    TCadShape* frame_ = nullptr;
    TCadShape* dragged_ = nullptr;
    QPoint last_;
};

} // namespace quelmo
