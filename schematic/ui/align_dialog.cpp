/*
 * Builds the alignment dialog from two radio groups, one per axis, whose checked ids are cast
 * straight to the alignment enums. Choose presets both choices, and Vertical and Horizontal read
 * them after the dialog closes.
 */
#include "schematic/ui/align_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// Button ids are the items' positions, 0 for the first, and the first starts checked. The group is
// not a widget, so it gets owner as its parent instead of the box.
QGroupBox* RadioGroup(const QString& title, const QStringList& items, QButtonGroup*& group,
                      QObject* owner) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i]);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

AlignDialog::AlignDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("markierte Elemente Ausrichten"));
    auto* yBox = RadioGroup(QString::fromUtf8("horizontal"),
                            {QString::fromUtf8("&keine"), QString::fromUtf8("&oben"),
                             QString::fromUtf8("&zentriert"), QString::fromUtf8("&unten"),
                             QString::fromUtf8("&am Raster")},
                            yGroup_, this);
    auto* xBox = RadioGroup(QString::fromUtf8("&vertikal"),
                            {QString::fromUtf8("keine"), QString::fromUtf8("&links"),
                             QString::fromUtf8("&mittig"), QString::fromUtf8("&rechts"),
                             QString::fromUtf8("am &Raster")},
                            xGroup_, this);
    auto* ok = new QPushButton(QString::fromUtf8("&OK"));
    auto* cancel = new QPushButton(QString::fromUtf8("&Abbruch"));
    auto* help = new QPushButton(QString::fromUtf8("&Hilfe"));
    help->setEnabled(false);
    ok->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(yBox);
    layout->addWidget(xBox);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TAlignY AlignDialog::Vertical() const {
    // The id is the position in the list given to RadioGroup, so list order and enum order must
    // agree.
    return TAlignY(yGroup_->checkedId());
}

TAlignX AlignDialog::Horizontal() const {
    return TAlignX(xGroup_->checkedId());
}

void AlignDialog::Choose(TAlignY y, TAlignX x) {
    // Maps the enum values back to the same list positions.
    yGroup_->button(int(y))->setChecked(true);
    xGroup_->button(int(x))->setChecked(true);
}

} // namespace quelmo
