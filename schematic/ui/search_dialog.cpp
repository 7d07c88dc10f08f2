/*
 * Builds the component search dialog: a search field, a result list, two option boxes and
 * OK/Cancel. Every user edit of the field and every toggle of a box rebuilds the list from the
 * names given at construction, filtered by the static Matches, and selects the first hit. OK or a
 * double click stores the current item's text as the result before the dialog closes; Cancel
 * leaves the result empty.
 */
#include "schematic/ui/search_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

SearchDialog::SearchDialog(QStringList names, QWidget* parent)
    : QDialog(parent), names_(std::move(names)) {
    setWindowTitle(QString::fromUtf8("Komponente suchen"));
    field_ = new QLineEdit;
    auto* fieldLabel = new QLabel(QString::fromUtf8("&Such-Begriff:"));
    // The buddies let the ampersand shortcuts in the labels move the focus to the field and to the
    // list.
    fieldLabel->setBuddy(field_);
    list_ = new QListWidget;
    auto* listLabel = new QLabel(QString::fromUtf8("Such-&Ergebnisse:"));
    listLabel->setBuddy(list_);
    caseBox_ = new QCheckBox(QString::fromUtf8("&Groß- / Kleinschreibung unterscheiden"));
    startBox_ = new QCheckBox(QString::fromUtf8("Suchbegriff am &Wortanfang"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Abbrechen"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldLabel);
    layout->addWidget(field_);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(caseBox_);
    layout->addWidget(startBox_);
    layout->addWidget(buttons);

    // textEdited fires only for edits by the user, not for setText from code, so setting the field
    // programmatically does not refresh the list on its own.
    connect(field_, &QLineEdit::textEdited, this, &SearchDialog::Rebuild);
    connect(caseBox_, &QCheckBox::toggled, this, &SearchDialog::Rebuild);
    connect(startBox_, &QCheckBox::toggled, this, &SearchDialog::Rebuild);
    connect(list_, &QListWidget::itemDoubleClicked, this, &SearchDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &SearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SearchDialog::reject);
    // Fills the list once at the start; an empty search text matches every name, because both
    // contains and startsWith accept an empty text.
    Rebuild();
    resize(340, 380);
}

QStringList SearchDialog::Matches(const QStringList& names, const QString& text, bool caseSensitive,
                                  bool wordStart) {
    // Example: with the case ignored, "kem" matches "KEM1"; with wordStart set, "EM" no longer
    // matches it, because the name must begin with the text.
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList found;
    for (const QString& name : names)
        if (wordStart ? name.startsWith(text, cs) : name.contains(text, cs))
            found << name;
    return found;
}

void SearchDialog::Rebuild() {
    list_->clear();
    list_->addItems(Matches(names_, field_->text(), caseBox_->isChecked(), startBox_->isChecked()));
    // Preselecting the top row lets OK take the first hit without a click.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

void SearchDialog::accept() {
    // With no current item, such as an empty list, result_ keeps its earlier value and the dialog
    // still closes as accepted.
    if (QListWidgetItem* item = list_->currentItem())
        result_ = item->text();
    QDialog::accept();
}

} // namespace quelmo
