/*
 * Shows one site's auction rows in a table, replacing whole row sets instead of editing them. A
 * finished count arrives through AuctionRowsReady on the counter's thread and is handed to the GUI
 * thread; setting, sorting and emptying go the same way from there, through ShowRows into
 * AuctionsModel::Show, and the replaced set goes to ReleaseInBackground. Menus, double clicks and
 * the export read the set currently shown.
 */
#include "keywords/gui/auctions_list.h"

#include "base/background_release.h"
#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"

#include <utility>

namespace bidmoor {

namespace {

// ColumnOf and Text return references, so the empty answer needs an object that outlives the call.
const std::string kNoText;

const std::vector<ReportColumn> kAuctionColumns = {
    {"Auction", 390}, {"Count", 190}, {"% Of Total Items", 200}};

const std::string& ColumnOf(const AuctionRow& row, int column) {
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.count;
    case 2:
        return row.percentage;
    default:
        return kNoText;
    }
}

SharedAuctionRows Shared(std::vector<AuctionRow> rows) {
    return std::make_shared<const std::vector<AuctionRow>>(std::move(rows));
}

} // namespace

// Starts with an empty set, not a null pointer, because the model's methods dereference rows_
// unchecked; Show needs a non-null set for the same reason.
AuctionsModel::AuctionsModel(QObject* parent) : QAbstractTableModel(parent), rows_(Shared({})) {}

int AuctionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int AuctionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kAuctionColumns.size());
}

// The pointer leads into the shared set and holds only while something keeps that set alive, so
// don't keep it across a call to Show.
const AuctionRow* AuctionsModel::RowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_->size())) {
        return nullptr;
    }
    return &(*rows_)[static_cast<std::size_t>(row)];
}

QVariant AuctionsModel::data(const QModelIndex& index, int role) const {
    const AuctionRow* row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ToDisplay(ColumnOf(*row, index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant AuctionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(kAuctionColumns.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kAuctionColumns[static_cast<std::size_t>(section)].header);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

SharedAuctionRows AuctionsModel::Show(SharedAuctionRows rows) {
    beginResetModel();
    // The swap sits inside the reset so that attached views query the new set afresh. The old set
    // is returned, which lets the caller choose where it is freed.
    rows.swap(rows_);
    endResetModel();
    return rows;
}

AuctionsListView::AuctionsListView(SiteId site, QWidget* parent)
    : ReportListView(new AuctionsModel, kAuctionColumns, parent), site_(site),
      shown_(static_cast<AuctionsModel*>(model())) {}

AuctionsListView::~AuctionsListView() {
    // Leaves the data without a pointer to a destroyed view. Attach calls into the attached data
    // here, so that data must still exist.
    Attach(nullptr);
}

void AuctionsListView::Attach(AuctionsListData* data) {
    if (data_ != nullptr) {
        data_->SetObserver(nullptr);
    }
    data_ = data;
    if (data_ != nullptr) {
        data_->SetObserver(this);
    }
}

void AuctionsListView::AuctionRowsReady(const AuctionsListData& data) {
    // Read here, on the counter's thread: the shared rows never change, so the GUI thread shows
    // them later without a copy.
    SharedAuctionRows rows = data.Rows();
    const int column = data.sortColumn();
    const int direction = data.sortDirection();
    RunOrPostToGuiThread(
        [this, rows = std::move(rows), column, direction]() mutable {
            // The sort state changes together with the rows it describes, both on the GUI thread.
            sortColumn_ = column;
            sortDirection_ = direction;
            ReleaseInBackground(ShowRows(std::move(rows)));
        },
        this);
}

void AuctionsListView::SetAuctionRows(std::vector<AuctionRow> rows) {
    ReleaseInBackground(ShowRows(Shared(std::move(rows))));
}

void AuctionsListView::DeleteAllRows() {
    ReleaseInBackground(ShowRows(Shared({})));
}

void AuctionsListView::SortRows(int column, int direction) {
    // The shared set is const and the counter's data may hold it too, so a copy is sorted. The
    // next finished count brings its own order and replaces this one.
    std::vector<AuctionRow> rows = *shown_->Rows();
    SortAuctionRows(rows, column, direction);
    sortColumn_ = column;
    sortDirection_ = direction;
    ReleaseInBackground(ShowRows(Shared(std::move(rows))));
}

const AuctionRow* AuctionsListView::RowAt(int row) const {
    return shown_->RowAt(row);
}

const std::string& AuctionsListView::Text(int row, int column) const {
    const AuctionRow* shown = RowAt(row);
    return shown == nullptr ? kNoText : ColumnOf(*shown, column);
}

ExportResult AuctionsListView::ExportAuctions(const std::string& path) const {
    std::vector<AuctionExportRow> rows;
    rows.reserve(shown_->Rows()->size());
    for (const AuctionRow& row : *shown_->Rows()) {
        rows.push_back({row.count, row.name, row.record.address, row.percentage});
    }
    // Qualified, since the member of the same name hides the free function.
    return bidmoor::ExportAuctions(path, site_, rows);
}

SharedAuctionRows AuctionsListView::ShowRows(SharedAuctionRows rows) {
    // The earlier state is put back instead of a plain true, so a caller that had turned updates
    // off keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    SharedAuctionRows previous = shown_->Show(std::move(rows));
    setUpdatesEnabled(updates);
    return previous;
}

std::unique_ptr<QMenu> AuctionsListView::BuildContextMenu(int row) {
    const AuctionRow* data = RowAt(row);
    if (data == nullptr) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Category Menu"));
    // Copied, because the rows can be replaced while the menu exists, and the row pointer would
    // then dangle.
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
        // Address and view are captured by value: a command can run after this function has
        // returned and its commands array is gone.
        AddMenuCommand(*menu, c.text, c.id, [this, address, view = c.view] {
            Open(CategoryViewAddress(address, view));
        });
    }
    return menu;
}

void AuctionsListView::RowDoubleClicked(int row) {
    if (const AuctionRow* data = RowAt(row)) {
        Open(data->record.address);
    }
}

} // namespace bidmoor
