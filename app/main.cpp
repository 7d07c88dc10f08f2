#include "app/main_window.h"
#include "app/model_project.h"
#include "store/project_tables.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The info box as the splash screen of a new start.
void ShowSplash(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(quelmo::MainWindow::productTitle()));
    box.setText(QString::fromUtf8("<b>Fenwa Quelmo21</b>"));
    box.setInformativeText(
        QString::fromUtf8("Planung und Nachweis von Misch- und Regenwassereinleitungen:\n"
                          "Schmutzfrachtberechnung, Langzeitsimulation und Gewässerbetrachtung."));
    box.addButton(QString::fromUtf8("&Start"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

// Start-up: the main window, then on its first showing the splash, the program-folder files and
// an empty project. "--beispiel" opens the bundled example as well.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quelmo::MainWindow::productTitle()));
    const bool example = app.arguments().contains(QStringLiteral("--beispiel"));
    const bool splash = !app.arguments().contains(QStringLiteral("--ohne-start"));
    // The project tables outlive the window, whose projects keep their records there.
    quelmo::TDataModule1 tables;
    quelmo::MainWindow window(std::make_unique<quelmo::ModelProjectStore>(tables));
    window.show();
    QTimer::singleShot(0, &window, [&] {
        if (splash)
            ShowSplash(&window);
        window.StartUp();
        if (example)
            window.OpenExampleProject();
    });
    return app.exec();
}
