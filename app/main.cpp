#include "app/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(MainWindow::productTitle()));
    MainWindow window;
    window.show();
    return app.exec();
}
