/*
 * Shows the messages a project load produced in a read-only, non-wrapping text box, one message
 * per line, with buttons to close the window or print the text. The constructor fills the box from
 * the stored message list. Print reads the text back through Messages, so the printout matches
 * what the box holds.
 */
#include "schematic/ui/load_messages_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

LoadMessagesDialog::LoadMessagesDialog(const std::vector<std::string>& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setWindowTitle(QString::fromUtf8("Fehlermeldung"));
    auto* explanation = new QLabel(QString::fromUtf8(
        "Beim Laden eines Projekts hat Quelmo Fehler endeckt und diese - soweit möglich - "
        "korrigiert.\n\n"
        "Bitte lesen Sie die unten stehenden Informationen sorgfältig und befolgen Sie die "
        "Vorschläge!\n"
        "Möglicherweise müssen Sie Komponenten neu anlegen oder Eingabedaten überprüfen."));
    explanation->setWordWrap(true);
    memo_ = new QPlainTextEdit;
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops are four space widths apart, the same width Print gives a tab by replacing it with
    // four spaces.
    memo_->setTabStopDistance(memo_->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    QStringList lines;
    // Each message becomes one line. A message that itself holds a newline shows, and prints, as
    // several lines.
    for (const std::string& m : messages_)
        lines << QString::fromUtf8(m.data(), qsizetype(m.size()));
    memo_->setPlainText(lines.join(QLatin1Char('\n')));

    auto* close = new QPushButton(QString::fromUtf8("Schließen"));
    auto* print = new QPushButton(QString::fromUtf8("Drucken"));
    // Close is the default button, so Enter closes the window instead of printing.
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &LoadMessagesDialog::Print);
    resize(560, 380);
}

QString LoadMessagesDialog::Messages() const {
    return memo_->toPlainText();
}

void LoadMessagesDialog::Print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the print dialog is cancelled, nor when the painter cannot start on
    // the chosen printer.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // One message a line, 200 printer units in from the left and the top.
    const QStringList lines = Messages().split(QLatin1Char('\n'));
    // Every printed line advances by the height of the first line's bounding box in the painter's
    // font.
    const int pitch =
        lines.isEmpty() ? 0 : painter.fontMetrics().boundingRect(lines.front()).height();
    int y = 200;
    for (const QString& line : lines) {
        // A line that would run past the page's paintable height starts a new page, and the
        // position goes back to 200.
        if (y + pitch > printer.pageLayout().paintRectPixels(printer.resolution()).height()) {
            printer.newPage();
            y = 200;
        }
        // drawText takes a baseline, so the text is placed one pitch below y, which keeps the top
        // of the line near y.
        painter.drawText(200, y + pitch, QString(line).replace(QLatin1Char('\t'), "    "));
        y += pitch;
    }
    painter.end();
}

} // namespace quelmo
