/*
 * Edits the pen, fill, arrow, text, font, picture and coordinates of one shape or of a drawing's
 * selection. Build counts the shapes' kinds to get a layout that decides which pages and controls
 * show, builds the controls, fills them, and only then connects the handlers. Each handler stores
 * just the value the user touched in changes_ and clears that control's grey mark. The previews
 * read the live controls. accept applies changes_ to all shapes and applies the coordinate texts
 * only for a single shape.
 */
#include "schematic/ui/graphic_properties_dialog.h"

#include "core/number_format.h"
#include "schematic/drawing.h"
#include "schematic/shape.h"
#include "schematic/shape_counter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// Builds an opaque QColor from the three channels of a TColor.
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

struct NamedColor {
    const char* name;
    TColor color;
};

// The sixteen entries of the colour box, in display order. Each item stores its TColor as a uint,
// which findData and the handlers read back.
constexpr NamedColor kColors[] = {
    {"Schwarz", clBlack},   {"Kastanienbraun", clMaroon},
    {"Grün", clGreen},      {"Oliv", clOlive},
    {"Marineblau", clNavy}, {"Purpur", clPurple},
    {"Blaugrün", clTeal},   {"Grau", clGray},
    {"Silber", clSilver},   {"Rot", clRed},
    {"Hellgrün", clLime},   {"Gelb", clYellow},
    {"Blau", clBlue},       {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},       {"Weiß", clWhite},
};

// A pattern's position is its button id and is cast to and from TBrushStyle, so this order must
// follow that enum.
constexpr const char* kPatterns[] = {
    "deckend",         "transparent",    "horizontal",          "vertikal",
    "diagonal rechts", "diagonal links", "Gitter rechtwinklig", "Gitter diagonal"};

QIcon Swatch(TColor c) {
    QPixmap p(16, 12);
    p.fill(ToQColor(c));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // With a one-pixel pen, a 15 by 11 rectangle outlines the outermost pixels of the 16 by 12
    // swatch.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

// The colour box: the standard colours, and the shown colour when it is none of them.
QComboBox* ColorBox() {
    auto* box = new QComboBox;
    for (const NamedColor& c : kColors)
        box->addItem(Swatch(c.color), QString::fromUtf8(c.name),
                     QVariant::fromValue(uint(c.color)));
    // No item is selected at first, so an untouched box reads as index -1.
    box->setCurrentIndex(-1);
    return box;
}

void ShowColor(QComboBox* box, TColor c) {
    int i = box->findData(QVariant::fromValue(uint(c)));
    // A colour outside the list gets one added item; showing the same colour again finds that item
    // instead of adding another.
    if (i < 0) {
        box->addItem(Swatch(c), QString::fromUtf8("Benutzerdefiniert"),
                     QVariant::fromValue(uint(c)));
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

Qt::BrushStyle ToQtPattern(TBrushStyle s) {
    switch (s) {
    case TBrushStyle::Solid:
        return Qt::SolidPattern;
    case TBrushStyle::Clear:
        return Qt::NoBrush;
    case TBrushStyle::Horizontal:
        return Qt::HorPattern;
    case TBrushStyle::Vertical:
        return Qt::VerPattern;
    case TBrushStyle::FDiagonal:
        return Qt::BDiagPattern;
    case TBrushStyle::BDiagonal:
        return Qt::FDiagPattern;
    case TBrushStyle::Cross:
        return Qt::CrossPattern;
    case TBrushStyle::DiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

QFont ToQFont(const TFont& f) {
    QFont q(QString::fromStdString(f.Name));
    // A size below 1 is raised to 1 for QFont.
    q.setPointSize(std::max(1, f.Size()));
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    return q;
}

TFont FromQFont(const QFont& q, TColor color) {
    TFont f;
    f.Name = q.family().toStdString();
    // pointSize is -1 for a font sized in pixels, which becomes 8 here; the colour, which QFont
    // does not carry, is passed in.
    f.SetSize(q.pointSize() > 0 ? q.pointSize() : 8);
    f.Color = color;
    f.Style = (q.bold() ? unsigned(fsBold) : 0u) | (q.italic() ? unsigned(fsItalic) : 0u) |
              (q.underline() ? unsigned(fsUnderline) : 0u) |
              (q.strikeOut() ? unsigned(fsStrikeOut) : 0u);
    return f;
}

const char* kGrey = "background-color: #dcdcdc;";

} // namespace

// The line or fill preview: drawn on white with the chosen pen and brush.
class GraphicPropertiesDialog::Preview : public QWidget {
public:
    // fill picks the fill preview over the line preview; kind is a shape kind code that chooses
    // the fill outline.
    Preview(GraphicPropertiesDialog& dialog, bool fill, QString kind)
        : dialog_(dialog), fill_(fill), kind_(std::move(kind)) {
        setMinimumSize(120, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const TPen pen = dialog_.PreviewPen();
        QPen qpen(ToQColor(pen.Color), std::max(1, pen.Width));
        qpen.setJoinStyle(Qt::MiterJoin);
        const QRect r = rect().adjusted(10, 10, -10, -10);
        if (!fill_) {
            p.setPen(pen.Width == 0 ? QPen(Qt::NoPen) : qpen);
            const int y = rect().center().y();
            p.drawLine(r.left(), y, r.right(), y);
            // A chevron at the centre, shown only while the arrow check box is visible and
            // checked.
            if (dialog_.arrow_->isVisible() && dialog_.arrow_->isChecked()) {
                const int x = rect().center().x();
                p.drawLine(x, y, x - 10, y - 5);
                p.drawLine(x, y, x - 10, y + 5);
            }
            return;
        }
        const TBrush brush = dialog_.PreviewBrush();
        p.setBrush(QBrush(ToQColor(brush.Color), ToQtPattern(brush.Style)));
        // Inside frame: the outline lies within the rectangle.
        const int half = pen.Width / 2;
        const QRect in = r.adjusted(half, half, -half, -half);
        p.setPen(pen.Width == 0 ? QPen(Qt::NoPen) : qpen);
        if (kind_ == "RRE")
            p.drawRoundedRect(in, 7.5, 7.5);
        else if (kind_ == "CIR")
            p.drawEllipse(in);
        else if (kind_ == "POG")
            p.drawPolygon(
                QPolygon({in.topLeft() + QPoint(in.width() / 4, 0), in.topRight(),
                          in.bottomRight() - QPoint(in.width() / 5, 0), in.bottomLeft()}));
        else if (kind_ == "RAU")
            p.drawPolygon(QPolygon(
                {QPoint(in.center().x(), in.top()), QPoint(in.right(), in.center().y()),
                 QPoint(in.center().x(), in.bottom()), QPoint(in.left(), in.center().y())}));
        else
            p.drawRect(in);
    }

private:
    GraphicPropertiesDialog& dialog_;
    bool fill_;
    QString kind_;
};

GraphicPropertiesDialog::GraphicPropertiesDialog(TCadShape& shape, QWidget* parent)
    : QDialog(parent), shapes_{&shape}, single_(true) {
    Build();
}

GraphicPropertiesDialog::GraphicPropertiesDialog(TCadModel& drawing, QWidget* parent)
    : QDialog(parent), shapes_(drawing.Selection()), single_(shapes_.size() == 1) {
    Build();
}

void GraphicPropertiesDialog::Build() {
    TShapeCounter counts;
    for (TCadShape* s : shapes_)
        counts.Add(*s);
    // The kind counts decide, through GraphicLayoutFor, which pages, groups and previews show and
    // which values count as shared.
    layout_ = GraphicLayoutFor(counts, single_);
    const TCadShape* first = shapes_.empty() ? nullptr : shapes_.front();
    font_ = first ? first->Font : TFont{};
    QString fillKind;
    // The first shape in selection order whose kind is in this list sets the preview outline; the
    // isEmpty test keeps later shapes from overriding it.
    for (TCadShape* s : shapes_)
        for (const char* k : {"RRE", "CIR", "POG", "RAU", "REC", "IMP", "BMP", "YON", "TEX"})
            if (fillKind.isEmpty() && s->KindCode() == k)
                fillKind = QString::fromUtf8(k);

    setWindowTitle(QString::fromUtf8("Grafik-Einstellungen"));
    pages_ = new QTabWidget;

    coordinatesPage_ = new QWidget;
    auto* coords = new QFormLayout(coordinatesPage_);
    static constexpr const char* kCoordinateNames[] = {"X1", "Y1", "X2", "Y2"};
    for (std::size_t i = 0; i < 4; ++i) {
        coordinates_[i] = new QLineEdit;
        coords->addRow(QString::fromUtf8(kCoordinateNames[i]), coordinates_[i]);
    }

    linesPage_ = new QWidget;
    auto* lines = new QGroupBox(QString::fromUtf8("Linien"));
    auto* linesForm = new QFormLayout(lines);
    width_ = new QSpinBox;
    width_->setRange(0, 20);
    lineColor_ = ColorBox();
    arrow_ = new QCheckBox(QString::fromUtf8("Verbindungs-Pfeil Polygone sichtbar"));
    linePreview_ = new Preview(*this, false, fillKind);
    linesForm->addRow(QString::fromUtf8("Breite"), width_);
    linesForm->addRow(QString::fromUtf8("Farbe"), lineColor_);
    linesForm->addRow(arrow_);
    linesForm->addRow(linePreview_);
    fillGroup_ = new QGroupBox(QString::fromUtf8("Flächen"));
    auto* fillLayout = new QVBoxLayout(fillGroup_);
    auto* fillForm = new QFormLayout;
    fillColor_ = ColorBox();
    fillForm->addRow(QString::fromUtf8("Farbe"), fillColor_);
    fillLayout->addLayout(fillForm);
    auto* patternBox = new QGroupBox(QString::fromUtf8("Muster"));
    auto* patternGrid = new QGridLayout(patternBox);
    pattern_ = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kPatterns[i]));
        pattern_->addButton(radio, i);
        patternGrid->addWidget(radio, i / 2, i % 2);
    }
    fillLayout->addWidget(patternBox);
    fillPreview_ = new Preview(*this, true, fillKind);
    fillLayout->addWidget(fillPreview_);
    auto* linesPageLayout = new QHBoxLayout(linesPage_);
    linesPageLayout->addWidget(lines, 1);
    linesPageLayout->addWidget(fillGroup_, 1);

    textPage_ = new QWidget;
    auto* textLayout = new QFormLayout(textPage_);
    auto* fontButton = new QPushButton(QString::fromUtf8("&Schriftart ..."));
    text_ = new QLineEdit;
    textLayout->addRow(fontButton);
    textLayout->addRow(QString::fromUtf8("Text"), text_);

    picturePage_ = new QWidget;
    auto* pictureLayout = new QVBoxLayout(picturePage_);
    picture_ = new QLabel;
    picture_->setMinimumSize(160, 120);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    pictureName_ = new QLabel;
    auto* loadButton = new QPushButton(QString::fromUtf8("&Bild laden ..."));
    pictureLayout->addWidget(picture_, 1);
    pictureLayout->addWidget(pictureName_);
    pictureLayout->addWidget(loadButton);

    // Every page is built, but only those the layout asks for become tabs.
    if (layout_.CoordinatesPage)
        pages_->addTab(coordinatesPage_, QString::fromUtf8("Koordinaten"));
    if (layout_.LinesPage)
        pages_->addTab(linesPage_, QString::fromUtf8("Linien und Flächen"));
    if (layout_.TextPage)
        pages_->addTab(textPage_, QString::fromUtf8("Text"));
    if (layout_.PicturePage)
        pages_->addTab(picturePage_, QString::fromUtf8("Bild"));
    arrow_->setVisible(layout_.ArrowBox);
    fillGroup_->setVisible(layout_.FillGroup);
    linePreview_->setVisible(layout_.LinePreview);
    fillPreview_->setVisible(layout_.FillPreview);
    text_->setVisible(layout_.TextField);
    textLayout->labelForField(text_)->setVisible(layout_.TextField);

    auto* ok = new QPushButton(QString::fromUtf8("OK"));
    auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"));
    auto* help = new QPushButton(QString::fromUtf8("Hilfe"));
    help->setEnabled(false);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // Fill runs before any handler is connected, so the starting values it shows are not recorded
    // as changes.
    Fill();

    connect(ok, &QPushButton::clicked, this, &GraphicPropertiesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fontButton, &QPushButton::clicked, this, &GraphicPropertiesDialog::PickFont);
    connect(loadButton, &QPushButton::clicked, this, &GraphicPropertiesDialog::LoadPicture);
    connect(width_, &QSpinBox::valueChanged, this, [this] {
        changes_.LineWidth = width_->value();
        MarkChanged(width_);
    });
    // activated fires only on a user choice, not on the setCurrentIndex calls of ShowColor.
    connect(lineColor_, &QComboBox::activated, this, [this] {
        changes_.LineColor = TColor(lineColor_->currentData().toUInt());
        MarkChanged(lineColor_);
    });
    connect(fillColor_, &QComboBox::activated, this, [this] {
        changes_.FillColor = TColor(fillColor_->currentData().toUInt());
        MarkChanged(fillColor_);
    });
    connect(pattern_, &QButtonGroup::idClicked, this, [this](int id) {
        changes_.FillPattern = TBrushStyle(id);
        // The grey mark sits on each pattern button, so the buttons' group box is passed on.
        MarkChanged(pattern_->button(id)->parentWidget());
    });
    connect(arrow_, &QCheckBox::clicked, this, [this](bool on) {
        changes_.Arrow = on;
        MarkChanged(arrow_);
    });
    // textEdited is not emitted by setText, so only typing records a new text.
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& t) {
        changes_.Text = t.toStdString();
        MarkChanged(text_);
    });

    // The first shown page among the coordinate, line and text pages opens first.
    if (layout_.CoordinatesPage)
        pages_->setCurrentWidget(coordinatesPage_);
    else if (layout_.LinesPage)
        pages_->setCurrentWidget(linesPage_);
    else if (layout_.TextPage)
        pages_->setCurrentWidget(textPage_);
}

void GraphicPropertiesDialog::Fill() {
    // QSpinBox::valueChanged also fires on setValue; the blockers keep these settings from
    // reaching the handlers.
    const QSignalBlocker b1(width_), b2(text_), b3(arrow_);
    if (single_ && !shapes_.empty()) {
        TCadShape& s = *shapes_.front();
        setWindowTitle(QString::fromUtf8("Grafikeigenschaften Komponente ") +
                       QString::fromStdString(s.Name));
        width_->setValue(s.Pen.Width);
        ShowColor(lineColor_, s.Pen.Color);
        ShowColor(fillColor_, s.Brush.Color);
        // The brush style is the button id, as in kPatterns.
        pattern_->button(int(s.Brush.Style))->setChecked(true);
        arrow_->setChecked(s.LinkArrow);
        const double values[] = {s.X1, s.Y1, s.X2, s.Y2};
        for (std::size_t i = 0; i < 4; ++i)
            coordinates_[i]->setText(QString::fromStdString(FormatPrintf("%f", values[i])));
        text_->setText(QString::fromStdString(s.Val));
        // For a picture shape, Val is the file name; a file that does not load shows the text
        // "Bild1" instead of the image.
        if (s.KindCode() == "BMP") {
            QPixmap pixmap(QString::fromStdString(s.Val));
            pictureName_->setText(QString::fromStdString(s.Val));
            if (pixmap.isNull())
                picture_->setText(QString::fromUtf8("Bild1"));
            else
                picture_->setPixmap(pixmap.scaled(160, 120, Qt::KeepAspectRatio));
        }
    } else {
        setWindowTitle(QString::fromUtf8("Grafikeigenschaften markierte Komponenten"));
        // With several shapes, nothing else is preset: both colour boxes stay at index -1 and no
        // pattern is checked.
        width_->setValue(0);
    }
    // Values the shapes do not share are grey until the user sets them.
    if (!layout_.TextCommon)
        text_->setStyleSheet(kGrey);
    if (!layout_.LineCommon) {
        width_->setStyleSheet(kGrey);
        lineColor_->setStyleSheet(kGrey);
    }
    if (!layout_.FillCommon) {
        fillColor_->setStyleSheet(kGrey);
        for (QAbstractButton* b : pattern_->buttons())
            b->setStyleSheet(kGrey);
    }
    if (!layout_.ArrowCommon)
        arrow_->setStyleSheet(kGrey);
}

void GraphicPropertiesDialog::MarkChanged(QWidget* control) {
    // Pattern changes pass the group box, so every button's grey is cleared along with the box's
    // own.
    if (control == pattern_->button(0)->parentWidget()) {
        for (QAbstractButton* b : pattern_->buttons())
            b->setStyleSheet(QString());
    }
    control->setStyleSheet(QString());
    // The line preview depends on the pen and the fill preview on pen and brush, so both repaint.
    linePreview_->update();
    fillPreview_->update();
}

TPen GraphicPropertiesDialog::PreviewPen() const {
    TPen pen;
    pen.Width = width_->value();
    // Without a chosen colour, as after opening with several shapes, the preview pen uses colour
    // value 0.
    pen.Color = TColor(lineColor_->currentIndex() >= 0 ? lineColor_->currentData().toUInt() : 0);
    return pen;
}

TBrush GraphicPropertiesDialog::PreviewBrush() const {
    TBrush brush;
    brush.Color =
        TColor(fillColor_->currentIndex() >= 0 ? fillColor_->currentData().toUInt() : clWhite);
    const int id = pattern_->checkedId();
    // No checked pattern (id -1) previews as clear.
    brush.Style = id >= 0 ? TBrushStyle(id) : TBrushStyle::Clear;
    return brush;
}

void GraphicPropertiesDialog::ChooseFont(const TFont& font) {
    font_ = font;
    // font_ seeds the next font dialog, and changes_ carries the font to the shapes.
    changes_.Font = font;
}

void GraphicPropertiesDialog::PickFont() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font_), this);
    // Cancelling the font dialog changes nothing; the old colour is kept because QFont has none.
    if (ok)
        ChooseFont(FromQFont(chosen, font_.Color));
}

void GraphicPropertiesDialog::LoadPicture() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QString::fromUtf8("Alle (*.bmp *.ico *.emf);;Bitmaps (*.bmp);;Symbole (*.ico);;"
                          "Erweiterte Metadateien (*.emf)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    QPixmap pixmap(file);
    // A file QPixmap cannot read is refused with a beep and a warning, and changes_ keeps its
    // previous picture.
    if (pixmap.isNull()) {
        QApplication::beep();
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8("Keine gültige Bitmap-Datei"));
        return;
    }
    changes_.Picture = file.toStdString();
    picture_->setPixmap(pixmap.scaled(160, 120, Qt::KeepAspectRatio));
    pictureName_->setText(file);
}

void GraphicPropertiesDialog::accept() {
    // The selection is applied from the last shape backwards, as it is stored.
    ApplyGraphicChanges(changes_, shapes_);
    // Coordinate texts apply only to a single shape, after the other changes.
    if (single_ && !shapes_.empty())
        ApplyCoordinateTexts(*shapes_.front(), coordinates_[0]->text().toStdString(),
                             coordinates_[1]->text().toStdString(),
                             coordinates_[2]->text().toStdString(),
                             coordinates_[3]->text().toStdString());
    QDialog::accept();
}

} // namespace quelmo
