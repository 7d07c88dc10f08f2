#pragma once

#include "schematic/shape_alignment.h"

#include <QDialog>

class QButtonGroup;

namespace quelmo {

// "markierte Elemente Ausrichten": how the selected shapes line up on the first of them or on
// the grid, one choice per axis.
class AlignDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlignDialog(QWidget* parent = nullptr);

    TAlignY Vertical() const;   // the "horizontal" group acts on y
    TAlignX Horizontal() const; // the "vertikal" group acts on x
    void Choose(TAlignY y, TAlignX x);

private:
    QButtonGroup* yGroup_;
    QButtonGroup* xGroup_;
};

} // namespace quelmo
