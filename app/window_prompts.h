#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quelmo {

// The questions and messages of the main window's commands: file dialogs, confirmations, error
// messages after a beep, input boxes and the load message window. Tests answer them instead.
class WindowPrompts {
public:
    virtual ~WindowPrompts();

    // Filters in Qt's form ("Text (*.x);;Other (*.y)"); an empty name when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter);
    // selectedFilter: the filter chosen at first (empty: the first).
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& proposal, const QString& selectedFilter = {});
    // Yes, No or Cancel, as the buttons allow.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons);
    // A message after a warning beep.
    virtual void Tell(QWidget* parent, const QString& text);
    // The text entered, or nothing when cancelled.
    virtual std::optional<QString> Input(QWidget* parent, const QString& title,
                                         const QString& prompt, const QString& value);
    // The modal window "Fehlermeldung".
    virtual void ShowLoadMessages(QWidget* parent, const std::vector<std::string>& messages);
};

} // namespace quelmo
