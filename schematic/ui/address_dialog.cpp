/*
 * Edits the six address fields of the table's current record in place. The constructor opens the
 * record for editing, accept writes every edit back and posts, reject cancels, and the destructor
 * cancels when neither finished.
 */
#include "schematic/ui/address_dialog.h"

#include "store/data_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace quelmo {

AddressDialog::AddressDialog(TDataTable& table, QWidget* parent) : QDialog(parent), table_(table) {
    setWindowTitle(QString::fromUtf8("Adresse"));
    if (table_.IsEmpty())
        table_.Append();
    else
        table_.Edit();
    // kLabels pairs with kFields by index; both hold six entries.
    static constexpr const char* kLabels[] = {"Strasse", "PLZ", "Ort", "Telefon", "Fax", "e-mail"};
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        auto* edit =
            new QLineEdit(QString::fromStdString(table_.FieldByName(kFields[i]).AsString()));
        edit->setMinimumWidth(260);
        form->addRow(QString::fromUtf8(kLabels[i]), edit);
        edits_[i] = edit;
    }
    auto* ok = new QPushButton(QString::fromUtf8("&OK"));
    auto* cancel = new QPushButton(QString::fromUtf8("&Abbruch"));
    auto* help = new QPushButton(QString::fromUtf8("&Hilfe"));
    help->setEnabled(false);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &AddressDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AddressDialog::reject);
}

AddressDialog::~AddressDialog() {
    // Covers a dialog destroyed without OK or Abbruch completing, so the record is not left in
    // edit mode.
    if (!done_)
        table_.Cancel();
}

void AddressDialog::accept() {
    try {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            table_.FieldByName(kFields[i]).SetAsString(edits_[i]->text().toStdString());
        table_.Post();
    } catch (const std::runtime_error& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    done_ = true;
    QDialog::accept();
}

void AddressDialog::reject() {
    table_.Cancel();
    done_ = true;
    QDialog::reject();
}

} // namespace quelmo
