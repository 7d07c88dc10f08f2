#include "app/main_window.h"

#include <QMenuBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(productTitle()));
    createMenus();
    resize(1024, 768);
}

const char* MainWindow::productTitle() {
    return "Fenwa Quelmo21";
}

void MainWindow::createMenus() {
    static const char* const captions[] = {"&Datei",      "&Bearbeiten", "&Ansicht",
                                           "&Simulation", "&Modelle",    "&Einfügen",
                                           "&Zusätzlich", "Kunde",       "&Hilfe"};
    for (const char* caption : captions)
        menuBar()->addMenu(QString::fromUtf8(caption));
}
