// Renders the main window with the bundled example into pictures for the documentation:
//   QT_QPA_PLATFORM=offscreen quelmo-screenshots docs/screenshots
#include "app/main_window.h"
#include "app/model_project.h"
#include "app/project.h"
#include "results/ui/simulation_run_dialog.h"
#include "schematic/drawing.h"
#include "schematic/ui/cad_view_widget.h"
#include "store/project_tables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QTemporaryDir>

#include <iostream>

namespace {

bool Save(QWidget& widget, const QDir& folder, const char* name) {
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromUtf8(name));
    if (!widget.grab().save(path)) {
        std::cerr << "Die Datei " << path.toStdString() << " kann nicht geschrieben werden.\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, p, w.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quelmo::MainWindow::productTitle()));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::cerr << "Der Ordner " << folder.path().toStdString()
                  << " kann nicht angelegt werden.\n";
        return 1;
    }
    // A program folder of its own, so the example's name does not depend on the build folder.
    QTemporaryDir programDir;
    quelmo::TDataModule1 tables;
    quelmo::MainWindow window(std::make_unique<quelmo::ModelProjectStore>(tables));
    window.SetProgramDir(QDir(programDir.path()).filePath(QStringLiteral("Quelmo21")));
    window.resize(1280, 800);
    window.show();
    window.StartUp();
    if (!window.OpenExampleProject())
        return 1;
    window.SelectElement(QString::fromUtf8("RÜB Mühlberg"));
    bool ok = Save(window, folder, "main-window.png");
    window.SelectElement(QString::fromUtf8("Altstadt Mühlberg"));
    ok = Save(window, folder, "main-window-catchment.png") && ok;

    // The catchment's parameter grid, which stands in for its editor.
    QTimer::singleShot(0, [&] {
        if (auto* grid = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ok = Save(*grid, folder, "parameter-grid.png") && ok;
            grid->reject();
        }
    });
    window.Command(QStringLiteral("actionEdit"))->trigger();

    // A rounded rectangle being dragged out beside the network, then given up with Escape.
    window.Command(QStringLiteral("toolRRE"))->trigger();
    quelmo::CadViewWidget& surface = *window.Surface();
    const QPoint from(surface.width() - 260, 40);
    SendMouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(surface, QEvent::MouseMove, from + QPoint(80, 40), Qt::LeftButton);
    SendMouse(surface, QEvent::MouseMove, from + QPoint(180, 90), Qt::LeftButton);
    ok = Save(window, folder, "drawing-rubber-band.png") && ok;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&surface, &escape);

    // The edit menu with its undo and redo entries after one move of the tank.
    window.SelectElement(QString::fromUtf8("RÜB Mühlberg"));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&surface, &right);
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text() == QString::fromUtf8("&Bearbeiten")) {
            a->menu()->popup(window.mapToGlobal(QPoint(40, 20)));
            ok = Save(*a->menu(), folder, "edit-menu.png") && ok;
            a->menu()->hide();
        }

    // One year of the example's long-term simulation with its volume balance.
    quelmo::SimulationRunDialog* run = window.SimulationDialog();
    run->SetNetwork(window.CurrentProject()->Drawing().Root());
    run->SetPeriod(QDate(2019, 1, 1), QDate(2020, 1, 1));
    run->show();
    run->Start();
    ok = Save(*run, folder, "simulation.png") && ok;
    run->hide();
    return ok ? 0 : 1;
}
