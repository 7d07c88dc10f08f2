#pragma once

#include <QDialog>

#include <array>

class QLineEdit;

namespace quelmo {

class TDataTable;

// "Adresse": the planner's own address that the title blocks show, edited in place in the
// current record of the address table. OK posts the record, "Abbruch" cancels the edit.
class AddressDialog : public QDialog {
    Q_OBJECT
public:
    // The table's fields, in the order of the edits.
    static constexpr std::array<const char*, 6> kFields = {"STRASSE", "PLZ", "ORT",
                                                           "TELEFON", "FAX", "EMAIL"};

    // Puts the table's current record (a new one when the table is empty) into edit mode.
    explicit AddressDialog(TDataTable& table, QWidget* parent = nullptr);
    ~AddressDialog() override;

    QLineEdit* Edit(int field) const { return edits_[std::size_t(field)]; }

    void accept() override;
    void reject() override;

private:
    TDataTable& table_;
    std::array<QLineEdit*, 6> edits_{};
    bool done_ = false;
};

} // namespace quelmo
