/*
 * Default answers for the main window's prompts, each a blocking Qt standard dialog; message boxes
 * take their title from the application name.
 */
#include "app/window_prompts.h"

#include "schematic/ui/load_messages_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>

namespace quelmo {

WindowPrompts::~WindowPrompts() = default;

QString WindowPrompts::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString WindowPrompts::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& proposal, const QString& selectedFilter) {
    // A local copy is needed because Qt writes the chosen filter back through the pointer; an
    // empty preset passes null, so Qt starts on the first filter.
    QString chosen = selectedFilter;
    return QFileDialog::getSaveFileName(parent, title, proposal, filter,
                                        chosen.isEmpty() ? nullptr : &chosen);
}

QMessageBox::StandardButton WindowPrompts::Ask(QWidget* parent, const QString& text,
                                               QMessageBox::StandardButtons buttons) {
    // The title is the application name, so every question box carries the same title as the other
    // prompts.
    return QMessageBox::question(parent, QApplication::applicationName(), text, buttons);
}

void WindowPrompts::Tell(QWidget* parent, const QString& text) {
    // The beep comes before the modal warning, so it sounds as the box opens and not after it is
    // closed.
    QApplication::beep();
    QMessageBox::warning(parent, QApplication::applicationName(), text);
}

std::optional<QString> WindowPrompts::Input(QWidget* parent, const QString& title,
                                            const QString& prompt, const QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    // An empty text confirmed with OK still counts as an answer; only a cancel yields nothing.
    if (!ok)
        return std::nullopt;
    return text;
}

void WindowPrompts::ShowLoadMessages(QWidget* parent, const std::vector<std::string>& messages) {
    // exec blocks until the window is closed; the dialog lives on the stack only for this call.
    LoadMessagesDialog dialog(messages, parent);
    dialog.exec();
}

} // namespace quelmo
