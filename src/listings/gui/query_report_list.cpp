/*
 * Keeps the report's rows in rows_ and shows them through the base list: adding, sorting and
 * deleting change rows_ first and then call Show, which hands the whole vector over. A row number
 * from the view therefore also indexes rows_, as long as both change together. A click on a
 * heading works out the next sort state and ends in the same Sort that other code may call. Double
 * clicks and the context menu turn a row's first cell into a search address of the current site.
 */
#include "listings/gui/query_report_list.h"

#include "base/item_watch_sink.h"
#include "base/messages.h"
#include "controls/gui/sort_header.h"

namespace bidmoor {

namespace {

std::vector<ReportColumn> Columns() {
    std::vector<ReportColumn> columns;
    for (const ListColumn& column : kQueryReportColumns) {
        columns.push_back({column.header, column.width});
    }
    return columns;
}

ReportListModel::Row RowOf(const QueryReportRow& row) {
    return {row.begin(), row.end()};
}

} // namespace

QueryReportListView::QueryReportListView(QWidget* parent)
    : ReportListView(Columns(), parent), header_(new SortHeaderView(this)) {
    // The heading in the list's own font, its texts aligned as the plain heading's; the widths are
    // fitted to the viewport again at its next resize.
    header_->setFont(font());
    // Read before setHorizontalHeader, which replaces the heading this alignment is taken from.
    // The column widths are set after it, because they belong to the heading in use.
    header_->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(header_);
    for (std::size_t column = 0; column < kQueryReportColumns.size(); ++column) {
        setColumnWidth(static_cast<int>(column), kQueryReportColumns[column].width);
    }
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        // A copy of the state is advanced; the header itself takes the new state from Sort.
        SortState state = header_->sortState();
        state.Click(column);
        Sort(state.column, state.ascending);
    });
}

void QueryReportListView::AddReportRow(const WordStatistic& entry) {
    AddReportRows({entry});
}

void QueryReportListView::AddReportRows(const std::vector<WordStatistic>& entries) {
    std::vector<ReportListModel::Row> rows;
    rows.reserve(entries.size() + rows_.size());
    // New rows come first and the old ones are moved in behind them without sorting again, so rows
    // added after a sort stay on top until the next Sort.
    for (const QueryReportRow& row : QueryReportRows(entries)) {
        rows.push_back(RowOf(row));
    }
    for (ReportListModel::Row& row : rows_) {
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    Show();
}

void QueryReportListView::Sort(int column, bool ascending) {
    const ListSortRules& rules = QueryReportSortRules();
    if (column < 0 || column >= static_cast<int>(rules.columns.size())) {
        return;
    }
    header_->SetSort(column, ascending);
    // The order lists old row numbers, by which the rows are then moved into a new vector. The
    // text views point into rows_, which must stay unchanged until the order is complete.
    const std::vector<std::size_t> order = SortedRowOrder(
        rows_.size(),
        [this, column](std::size_t row) {
            return std::string_view(rows_[row][static_cast<std::size_t>(column)]);
        },
        rules, column, ascending);
    std::vector<ReportListModel::Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t row : order) {
        sorted.push_back(std::move(rows_[row]));
    }
    rows_ = std::move(sorted);
    Show();
}

SortState QueryReportListView::Sorting() const {
    return header_->sortState();
}

bool QueryReportListView::DeleteItem(int row) {
    // The watch is asked before the row is checked, so the message appears during an update even
    // for a row outside the list.
    if (watch_ != nullptr && watch_->WatchUpdating()) {
        if (messages() != nullptr) {
            messages()->Show({kCannotDeleteText, kCannotDeleteTitle, MessageButtons::Ok,
                              MessageIcon::None, true});
        }
        return false;
    }
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return false;
    }
    rows_.erase(rows_.begin() + row);
    Show();
    return true;
}

void QueryReportListView::Clear() {
    // rows_ must be emptied too, or the next Show would bring the old rows back.
    rows_.clear();
    ReportListView::Clear();
}

void QueryReportListView::Show() {
    SetRows(rows_);
}

std::vector<WordReportExportRow> QueryReportListView::ExportRows() const {
    std::vector<WordReportExportRow> rows;
    rows.reserve(rows_.size());
    for (const ReportListModel::Row& row : rows_) {
        rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

ExportResult QueryReportListView::Export(const std::string& path) const {
    return ExportWordReport(path, ExportRows());
}

std::string QueryReportListView::SearchOf(const std::string& word) const {
    // site_ is called at each use, so the search follows whatever site it returns then; without it
    // the address is empty and a double click opens nothing.
    return site_ ? site_().SearchAddress(word) : std::string();
}

std::unique_ptr<QMenu> QueryReportListView::BuildContextMenu(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    AddSortedSearchCommands(*menu,
                            {kReportEndingFirstCommand, kReportNewlyListedCommand,
                             kReportLowestPricedCommand, kReportHighestPriceCommand},
                            SearchOf(rows_[static_cast<std::size_t>(row)][0]));
    AddMenuCommand(*menu, "Delete Item", kReportDeleteItemCommand, [this] {
        // The row at the selection mark when the command runs.
        DeleteItem(SelectionMark());
    });
    return menu;
}

void QueryReportListView::RowDoubleClicked(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    if (const std::string address = SearchOf(rows_[static_cast<std::size_t>(row)][0]);
        !address.empty()) {
        Open(address);
    }
}

} // namespace bidmoor
