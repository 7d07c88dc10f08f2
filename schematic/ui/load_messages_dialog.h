#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace quelmo {

// The window "Fehlermeldung": what loading a project found and repaired, one message a line,
// to be read, closed or printed.
class LoadMessagesDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoadMessagesDialog(const std::vector<std::string>& messages,
                                QWidget* parent = nullptr);

    QString Messages() const;

private:
    void Print();

    std::vector<std::string> messages_;
    QPlainTextEdit* memo_;
};

} // namespace quelmo
