/*
 * Builds the result bar: a tab bar above a scroll area that holds eight caption-and-list pairs,
 * one per ResultListKind, all created hidden by the constructor. ShowShape stores the shape and
 * calls Refresh, and so does every tab change. Refresh asks ElementResultLists for the lists of
 * either the element itself or a temporary element filled with the shape's inflows. It then hides
 * and empties every pair and shows only the lists it got, each sized to its rows.
 */
#include "verification/ui/result_panel.h"

#include "core/element.h"
#include "core/network.h"
#include "core/settlement_area.h"
#include "schematic/shape.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// The hint each list carries, in the order of ResultListKind.
constexpr const char* kListHints[] = {
    "Trockenwetter",   "Regenwasser",         "Netz",      "Netz", "Regenüberlauf",
    "Regenklärbecken", "Regenüberlaufbecken", "Einleitung"};

// Passes the explicit size, so the text need not end at a null character.
QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

ResultPanel::ResultPanel(QWidget* parent) : QWidget(parent) {
    tabs_ = new QTabBar;
    tabs_->addTab(QString::fromUtf8("Abfluss"));
    tabs_->addTab(QString::fromUtf8("Zufluss"));
    tabs_->setExpanding(true);
    tabs_->setToolTip(QString::fromUtf8("Ergebnisleiste"));

    auto* content = new QWidget;
    auto* lists = new QVBoxLayout(content);
    lists->setContentsMargins(2, 2, 2, 2);
    lists->setSpacing(2);
    // lists_ and kListHints both have eight entries, and index i is the numeric value of a
    // ResultListKind, which List and Refresh rely on.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kListHints[i]));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* list = new QTreeWidget;
        list->setColumnCount(3);
        list->setHeaderLabels(
            {QString::fromUtf8("Größe"), QString::fromUtf8("Wert"), QString::fromUtf8("Dim.")});
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setToolTip(QString::fromUtf8(kListHints[i]));
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setAlternatingRowColors(true);
        // The same columns in every list: the longest symbol, the longest value, the unit.
        const QFontMetrics fm(list->font());
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        list->header()->setSectionResizeMode(1, QHeaderView::Fixed);
        list->header()->setSectionResizeMode(2, QHeaderView::Fixed);
        // Fixed widths are measured from sample texts, the widest expected value and the widest
        // unit, plus 10 px; the symbol column takes the rest.
        list->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("-1.000.000,00")) + 10);
        list->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("kg/(ha*a)")) + 10);
        // Hidden until Refresh finds a list of this kind for the element.
        caption->hide();
        list->hide();
        lists->addWidget(caption);
        lists->addWidget(list);
        captions_[i] = caption;
        lists_[i] = list;
    }
    // The stretch keeps the shown lists packed at the top when they are shorter than the panel.
    lists->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // A resizable content widget follows the scroll area's width, so with the horizontal bar off
    // the fixed columns never scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(scroll, 1);

    // A tab switch rebuilds the lists from the stored shape.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { Refresh(); });
}

void ResultPanel::ShowShape(TCadShape* shape) {
    shape_ = shape;
    Refresh();
}

int ResultPanel::CurrentTab() const {
    return tabs_->currentIndex();
}

void ResultPanel::SetCurrentTab(int tab) {
    tabs_->setCurrentIndex(tab);
}

QTreeWidget* ResultPanel::List(ResultListKind kind) const {
    return lists_[std::size_t(kind)];
}

void ResultPanel::Refresh() {
    std::vector<ResultList> shown;
    // Without a shape, or with a shape that has no element, shown stays empty and the loop below
    // hides every list.
    TElement* element = shape_ ? shape_->Element() : nullptr;
    if (element) {
        // The cast relies on Kind(): a settlement area is its own area, and any other element asks
        // SettlementAreaOf, which may give nullptr.
        const TNET* area = element->Kind() == ElementKind::SettlementArea
                               ? static_cast<const TNET*>(element)
                               : SettlementAreaOf(*element);
        // Index 0 is "Abfluss". Any other index shows the inflows.
        if (tabs_->currentIndex() == 0) {
            shown = ElementResultLists(element, area);
        } else {
            // A default element that lives only for this call. GatherInflows fills it from the
            // shape's inflows.
            TElement inflows;
            GatherInflows(*shape_, inflows);
            shown = ElementResultLists(&inflows, area);
        }
    }
    // Everything is reset first, so lists of the previously shown element do not linger.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        captions_[i]->hide();
        lists_[i]->hide();
        lists_[i]->clear();
    }
    for (const ResultList& list : shown) {
        // The kind indexes the arrays in the same order the constructor filled them.
        const auto i = std::size_t(list.Kind);
        QTreeWidget* view = lists_[i];
        for (const ResultRow& row : list.Rows) {
            auto* item = new QTreeWidgetItem({Text(row.Symbol), Text(row.Value), Text(row.Unit)});
            // Values are right-aligned so their digits line up.
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            view->addTopLevelItem(item);
        }
        // Tall enough for every row, so only the panel scrolls.
        const int rowHeight = view->sizeHintForRow(0) > 0 ? view->sizeHintForRow(0)
                                                          : view->fontMetrics().height() + 4;
        view->setFixedHeight(view->header()->sizeHint().height() +
                             rowHeight * int(list.Rows.size()) + 2 * view->frameWidth());
        captions_[i]->show();
        view->show();
    }
}

} // namespace quelmo
