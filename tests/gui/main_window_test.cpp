#include "app/main_window.h"

#include <QMenuBar>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTitleAndMenus() {
        quelmo::MainWindow window;
        window.StartUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Fenwa Quelmo21")));
        const auto menus = window.menuBar()->actions();
        QVERIFY(!menus.isEmpty());
        QCOMPARE(menus.first()->text(), QStringLiteral("&Datei"));
        QCOMPARE(menus.last()->text(), QStringLiteral("&Hilfe"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
