#include "listings/gui/query_report_list.h"

#include "base/gui/gui_thread.h"
#include "base/item_watch_sink.h"
#include "base/messages.h"
#include "base/task.h"
#include "controls/gui/sort_header.h"

#include <algorithm>
#include <utility>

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

// Orders a copy of one column's texts on the pool and posts the order to the list.
class ReportSortTask final : public Task {
public:
    using Done = std::function<void(std::vector<std::size_t> order)>;

    ReportSortTask(std::vector<std::string> texts, int column, bool ascending, Done done)
        : texts_(std::move(texts)), column_(column), ascending_(ascending), done_(std::move(done)) {
    }
    ~ReportSortTask() override { StopAndWait(); }

protected:
    void Run() override {
        if (Stopping()) {
            return;
        }
        done_(SortedRowOrder(
            texts_.size(), [this](std::size_t row) { return std::string_view(texts_[row]); },
            QueryReportSortRules(), column_, ascending_));
    }
    std::string_view TaskName() const override { return "query report sort"; }

private:
    std::vector<std::string> texts_;
    int column_;
    bool ascending_;
    Done done_;
};

QueryReportListView::QueryReportListView(QWidget* parent)
    : ReportListView(Columns(), parent), header_(new SortHeaderView(this)) {
    // The heading in the list's own font, its texts aligned as the plain heading's; the widths are
    // fitted to the viewport again at its next resize.
    header_->setFont(font());
    header_->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(header_);
    for (std::size_t column = 0; column < kQueryReportColumns.size(); ++column) {
        setColumnWidth(static_cast<int>(column), kQueryReportColumns[column].width);
    }
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        SortState state = SortRunning() ? asked_ : header_->sortState();
        state.Click(column);
        Sort(state.column, state.ascending);
    });
}

QueryReportListView::~QueryReportListView() {
    // Their posts name this list: they end first.
    for (const auto& sort : sorts_) {
        sort->StopAndWait();
    }
}

void QueryReportListView::AddReportRow(const WordStatistic& entry) {
    AddReportRows({entry});
}

void QueryReportListView::AddReportRows(const std::vector<WordStatistic>& entries) {
    std::vector<ReportListModel::Row> rows;
    rows.reserve(entries.size() + rows_.size());
    for (const QueryReportRow& row : QueryReportRows(entries)) {
        rows.push_back(RowOf(row));
    }
    for (ReportListModel::Row& row : rows_) {
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    RowsChanged();
    Show();
}

void QueryReportListView::Sort(int column, bool ascending) {
    const ListSortRules& rules = QueryReportSortRules();
    if (column < 0 || column >= static_cast<int>(rules.columns.size())) {
        return;
    }
    asked_.column = column;
    asked_.ascending = ascending;
    if (rows_.size() <= kInlineSortRows) {
        // Any sort still running is outdone.
        ++sortsAsked_;
    }
    const auto textOf = [this, column](std::size_t row) -> const std::string& {
        return rows_[row][static_cast<std::size_t>(column)];
    };
    if (rows_.size() <= kInlineSortRows) {
        ShowOrder(version_, column, ascending,
                  SortedRowOrder(
                      rows_.size(), [&](std::size_t row) { return std::string_view(textOf(row)); },
                      rules, column, ascending));
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        texts.push_back(textOf(row));
    }
    std::erase_if(sorts_, [](const auto& sort) { return sort->Finished(); });
    const std::uint64_t version = version_;
    const std::uint64_t ticket = ++sortsAsked_;
    auto sort = std::make_unique<ReportSortTask>(
        std::move(texts), column, ascending,
        [this, version, ticket, column, ascending](std::vector<std::size_t> order) {
            PostToGuiThread(
                [this, version, ticket, column, ascending, order = std::move(order)] {
                    if (version == version_) {
                        ShowOrder(version, column, ascending, order);
                    } else if (ticket == sortsAsked_) {
                        // The rows changed while the last sort asked for ran: it starts over.
                        Sort(column, ascending);
                    }
                },
                this);
        });
    sort->Start();
    sorts_.push_back(std::move(sort));
}

void QueryReportListView::ShowOrder(std::uint64_t version, int column, bool ascending,
                                    const std::vector<std::size_t>& order) {
    if (version != version_ || order.size() != rows_.size()) {
        return;
    }
    header_->SetSort(column, ascending);
    std::vector<ReportListModel::Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t row : order) {
        sorted.push_back(std::move(rows_[row]));
    }
    rows_ = std::move(sorted);
    RowsChanged();
    Show();
}

SortState QueryReportListView::Sorting() const {
    return header_->sortState();
}

bool QueryReportListView::SortRunning() const {
    return std::any_of(sorts_.begin(), sorts_.end(),
                       [](const auto& sort) { return !sort->Finished(); });
}

bool QueryReportListView::DeleteItem(int row) {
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
    RowsChanged();
    Show();
    return true;
}

void QueryReportListView::Clear() {
    rows_.clear();
    RowsChanged();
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
