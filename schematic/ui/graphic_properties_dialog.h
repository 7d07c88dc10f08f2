#pragma once

#include "schematic/graphic_changes.h"

#include <QDialog>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace quelmo {

class TCadModel;
class TCadShape;

// "Grafik-Einstellungen": pen, brush, font, text, coordinates and picture of one shape or of the
// whole selection. Controls whose value the edited shapes do not share are grey; only the items
// the user changes are applied on OK.
class GraphicPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // One shape; font: the font the font dialog starts with.
    GraphicPropertiesDialog(TCadShape& shape, QWidget* parent = nullptr);
    // The drawing's selection; exactly one selected shape is edited as a single shape.
    GraphicPropertiesDialog(TCadModel& drawing, QWidget* parent = nullptr);

    const TGraphicChanges& Changes() const { return changes_; }
    const TGraphicLayout& Layout() const { return layout_; }
    QTabWidget* Pages() const { return pages_; }
    QLineEdit* CoordinateField(int i) const { return coordinates_[std::size_t(i)]; }
    QLineEdit* TextField() const { return text_; }
    QSpinBox* LineWidth() const { return width_; }
    QComboBox* LineColor() const { return lineColor_; }
    QComboBox* FillColor() const { return fillColor_; }
    QButtonGroup* Pattern() const { return pattern_; }
    QCheckBox* ArrowBox() const { return arrow_; }
    // Sets the font as the font dialog would.
    void ChooseFont(const TFont& font);

    void accept() override;

private:
    class Preview;
    void Build();
    void Fill();
    void MarkChanged(QWidget* control);
    void PickFont();
    void LoadPicture();
    TPen PreviewPen() const;
    TBrush PreviewBrush() const;

    std::vector<TCadShape*> shapes_;
    bool single_ = false;
    TGraphicLayout layout_;
    TGraphicChanges changes_;
    TFont font_;

    QTabWidget* pages_ = nullptr;
    std::array<QLineEdit*, 4> coordinates_{};
    QSpinBox* width_ = nullptr;
    QComboBox* lineColor_ = nullptr;
    QComboBox* fillColor_ = nullptr;
    QButtonGroup* pattern_ = nullptr;
    QCheckBox* arrow_ = nullptr;
    QGroupBox* fillGroup_ = nullptr;
    Preview* linePreview_ = nullptr;
    Preview* fillPreview_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* pictureName_ = nullptr;
    QWidget* linesPage_ = nullptr;
    QWidget* textPage_ = nullptr;
    QWidget* coordinatesPage_ = nullptr;
    QWidget* picturePage_ = nullptr;
};

} // namespace quelmo
