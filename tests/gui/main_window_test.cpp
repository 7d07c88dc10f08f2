#include "app/main_window.h"

#include <QMenuBar>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTitleAndMenus() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Fenwa Quelmo21"));
        const auto menus = window.menuBar()->actions();
        QVERIFY(!menus.isEmpty());
        QCOMPARE(menus.first()->text(), QStringLiteral("&Datei"));
        QCOMPARE(menus.last()->text(), QStringLiteral("&Hilfe"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
