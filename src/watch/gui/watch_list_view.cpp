/*
 * Shows a copy of the watch list's rows and turns clicks, double clicks and menu commands into
 * calls on the ItemWatch. Row indexes of the view are used as indexes into the watch list, so each
 * change of the list's order or length must be followed by ShowRows. Without a watch the view is
 * empty and its commands do nothing.
 */
#include "watch/gui/watch_list_view.h"

#include "watch/item_watch.h"

#include <QHeaderView>

namespace bidmoor {

WatchListView::WatchListView(QWidget* parent)
    : ReportListView({{"Item No.", 100}, {"Price", 90}, {"Bids", 80}, {"Ended?", 80}}, parent) {
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &WatchListView::SortByColumn);
}

void WatchListView::SetWatch(ItemWatch* watch) {
    watch_ = watch;
    ShowRows();
}

std::optional<std::string> WatchListView::MarkedItem() const {
    const int mark = SelectionMark();
    if (mark < 0 || mark >= RowCount()) {
        return std::nullopt;
    }
    return Text(mark, 0);
}

void WatchListView::ShowRows() {
    // Remembered by item number, not by row, since a sort, an add or a delete may have moved it;
    // read before SetRows replaces the texts it comes from.
    const std::optional<std::string> selected = MarkedItem();
    std::vector<ReportListModel::Row> rows;
    int reselect = -1;
    if (watch_ != nullptr) {
        for (const WatchRow& row : watch_->List().Rows()) {
            if (selected && row.itemNumber == *selected) {
                // The size before the push is the index the row is about to get.
                reselect = static_cast<int>(rows.size());
            }
            rows.push_back({row.itemNumber, row.status.price, row.status.bids, row.status.ended});
        }
    }
    SetRows(std::move(rows));
    if (reselect >= 0) {
        SelectRow(reselect);
    }
}

void WatchListView::SortByColumn(int column) {
    if (watch_ == nullptr || column < 0 || column >= kWatchColumnCount) {
        return;
    }
    // Must come before the sort, which reads the direction this click sets.
    sort_.Click(column);
    // Orders the present rows once; an item added later goes to the top whatever the indicator
    // shows.
    watch_->List().Sort(static_cast<WatchColumn>(column), sort_.ascending);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, sort_.ascending ? Qt::AscendingOrder
                                                                 : Qt::DescendingOrder);
    ShowRows();
}

void WatchListView::DisplayPage() {
    const std::optional<std::string> item = MarkedItem();
    if (watch_ != nullptr && item) {
        Open(watch_->ItemPage(*item));
    }
}

void WatchListView::DeleteItem() {
    if (watch_ == nullptr || messages() == nullptr) {
        return;
    }
    // A mark of -1 comes back as NoRow, and the view is left as it is.
    if (DeleteWatchItem(watch_->List(), SelectionMark(), *messages()) ==
        WatchList::DeleteResult::Deleted) {
        ShowRows();
    }
}

// The row is ignored: both commands act on the selection mark when they are triggered.
std::unique_ptr<QMenu> WatchListView::BuildContextMenu(int) {
    auto menu = std::make_unique<QMenu>();
    const auto add = [&menu](const char* text, int id, auto command) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        QObject::connect(action, &QAction::triggered, menu.get(), command);
    };
    add("Display Page", kDisplayPageCommand, [this] { DisplayPage(); });
    add("Delete Item", kDeleteItemCommand, [this] { DeleteItem(); });
    return menu;
}

void WatchListView::RowDoubleClicked(int) {
    DisplayPage();
}

} // namespace bidmoor
