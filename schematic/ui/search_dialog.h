#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace quelmo {

// "Komponente suchen": finds a component by a part of its name among the element list's names.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // names: the element list in its order.
    explicit SearchDialog(QStringList names, QWidget* parent = nullptr);

    // The names that match: containing the text, or beginning with it, with or without regard
    // to case; in the order given.
    static QStringList Matches(const QStringList& names, const QString& text, bool caseSensitive,
                               bool wordStart);

    // The chosen name after OK or a double click; nothing after Cancel or with no result.
    std::optional<QString> Result() const { return result_; }

    QLineEdit* SearchField() const { return field_; }
    QListWidget* ResultList() const { return list_; }
    QCheckBox* CaseBox() const { return caseBox_; }
    QCheckBox* WordStartBox() const { return startBox_; }

    void accept() override;

private:
    void Rebuild();

    QStringList names_;
    std::optional<QString> result_;
    QLineEdit* field_;
    QListWidget* list_;
    QCheckBox* caseBox_;
    QCheckBox* startBox_;
};

} // namespace quelmo
