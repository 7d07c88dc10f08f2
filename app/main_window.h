#pragma once

#include <QMainWindow>

class QMenu;

// The application's single main form: menus now, drawing surface and panels as they arrive.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    static const char* productTitle();

private:
    void createMenus();
};
