#include "keywords/gui/auctions_list.h"

#include "base/gui/gui_thread.h"

namespace bidmoor {

CAuctionsListCtrl::CAuctionsListCtrl(SiteId site, QWidget* parent)
    : CReportListCtrl({{"Auction", 390}, {"Count", 190}, {"% Of Total Items", 200}}, parent),
      site_(site) {}

CAuctionsListCtrl::~CAuctionsListCtrl() {
    Attach(nullptr);
}

void CAuctionsListCtrl::Attach(CAuctionsListData* data) {
    if (data_ != nullptr) {
        data_->SetObserver(nullptr);
    }
    data_ = data;
    if (data_ != nullptr) {
        data_->SetObserver(this);
    }
}

void CAuctionsListCtrl::AuctionRowsReady(const CAuctionsListData& data) {
    RunOnGuiThread(
        [this, &data] {
            sortColumn_ = data.sortColumn();
            sortDirection_ = data.sortDirection();
            rows_ = data.Rows();
            ShowRows();
        },
        this);
}

void CAuctionsListCtrl::SetAuctionRows(std::vector<AuctionRow> rows) {
    rows_ = std::move(rows);
    ShowRows();
}

void CAuctionsListCtrl::DeleteAllRows() {
    rows_.clear();
    ShowRows();
}

void CAuctionsListCtrl::SortRows(int column, int direction) {
    SortAuctionRows(rows_, column, direction);
    sortColumn_ = column;
    sortDirection_ = direction;
    ShowRows();
}

const AuctionRow* CAuctionsListCtrl::RowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    return &rows_[static_cast<std::size_t>(row)];
}

ExportResult CAuctionsListCtrl::ExportAuctions(const std::string& path) const {
    std::vector<AuctionExportRow> rows;
    rows.reserve(rows_.size());
    for (const AuctionRow& row : rows_) {
        rows.push_back({row.count, row.name, row.record.address, row.percentage});
    }
    return bidmoor::ExportAuctions(path, site_, rows);
}

void CAuctionsListCtrl::ShowRows() {
    std::vector<CReportListModel::Row> rows;
    rows.reserve(rows_.size());
    for (const AuctionRow& row : rows_) {
        rows.push_back({row.name, row.count, row.percentage});
    }
    SetRows(std::move(rows));
}

std::unique_ptr<QMenu> CAuctionsListCtrl::BuildContextMenu(int row) {
    const AuctionRow* data = RowAt(row);
    if (data == nullptr) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Category Menu"));
    const std::string address = data->record.address;
    const struct {
        const char* text;
        int id;
        CategoryView view;
    } commands[] = {
        {"Display Page (Current)", kCurrentViewCommand, CategoryView::Current},
        {"Display Page (New Today)", kNewTodayCommand, CategoryView::NewToday},
        {"Display Page (Ending Today)", kEndingTodayCommand, CategoryView::EndingToday},
        {"Display Page (Going Going Gone)", kGoingGoingGoneCommand, CategoryView::GoingGoingGone},
    };
    for (const auto& c : commands) {
        AddMenuCommand(*menu, c.text, c.id, [this, address, view = c.view] {
            Open(CategoryViewAddress(address, view));
        });
    }
    return menu;
}

void CAuctionsListCtrl::RowDoubleClicked(int row) {
    if (const AuctionRow* data = RowAt(row)) {
        Open(data->record.address);
    }
}

} // namespace bidmoor
