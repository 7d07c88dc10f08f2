#pragma once

#include "verification/result_lists.h"

#include <QWidget>

#include <array>

class QLabel;
class QTabBar;
class QTreeWidget;

namespace quelmo {

class TCadShape;

// The result bar beside the schematic: the tabs "Abfluss" (the component's own summary) and
// "Zufluss" (everything that drains into it), each showing the component's result lists with
// the columns "Größe", "Wert" and "Dim."; lists that do not apply are hidden.
class ResultPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultPanel(QWidget* parent = nullptr);

    // Shows the results of the shape's element; nullptr or a shape without one hides every list.
    void ShowShape(TCadShape* shape);
    int CurrentTab() const;
    void SetCurrentTab(int tab);
    // The list view of a kind, shown or not.
    QTreeWidget* List(ResultListKind kind) const;

private:
    void Refresh();

    QTabBar* tabs_;
    TCadShape* shape_ = nullptr;
    std::array<QLabel*, 8> captions_{};
    std::array<QTreeWidget*, 8> lists_{};
};

} // namespace quelmo
