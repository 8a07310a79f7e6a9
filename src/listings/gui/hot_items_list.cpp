#include "listings/gui/hot_items_list.h"

#include "base/gui/display_text.h"
#include "controls/gui/sort_header.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>

namespace bidmoor {

namespace {

const std::string kEmpty;

std::vector<ReportColumn> Columns() {
    std::vector<ReportColumn> columns;
    for (const ListColumn& column : kHotItemsColumns) {
        columns.push_back({column.header, column.width});
    }
    return columns;
}

} // namespace

HotItemsModel::HotItemsModel(QObject* parent) : QAbstractTableModel(parent) {}

int HotItemsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HotItemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kHotItemsColumns.size());
}

const HotItemRow* HotItemsModel::RowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(row)].get();
}

QVariant HotItemsModel::data(const QModelIndex& index, int role) const {
    const HotItemRow* row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (row == nullptr || index.column() < 0 ||
        index.column() >= static_cast<int>(row->columns.size())) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ToDisplay(row->columns[static_cast<std::size_t>(index.column())]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant HotItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(kHotItemsColumns.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kHotItemsColumns[static_cast<std::size_t>(section)].header);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

void HotItemsModel::Show(HotItemsListData::Snapshot snapshot) {
    std::vector<SharedHotItemRow>& next = snapshot.rows;
    if (snapshot.emptied != emptied_ || next.size() < rows_.size()) {
        beginResetModel();
        rows_ = std::move(next);
        emptied_ = snapshot.emptied;
        endResetModel();
        return;
    }
    const std::size_t shown = rows_.size();
    const bool inPlace = std::equal(rows_.begin(), rows_.end(), next.begin());
    if (inPlace) {
        if (next.size() > shown) {
            beginInsertRows({}, static_cast<int>(shown), static_cast<int>(next.size()) - 1);
            rows_ = std::move(next);
            endInsertRows();
        }
        return;
    }
    // The new rows are not told apart from the old ones: they appear as blank rows at the end,
    // and the layout change that follows puts every row in its place.
    if (next.size() > shown) {
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(next.size()) - 1);
        rows_.resize(next.size());
        endInsertRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // A few indexes (the selection and the current row): each one's row is looked up once.
    std::vector<std::pair<const HotItemRow*, int>> found;
    for (const QModelIndex& index : before) {
        const HotItemRow* row = RowAt(index.row());
        auto known = std::find_if(found.begin(), found.end(),
                                  [row](const auto& entry) { return entry.first == row; });
        if (known == found.end()) {
            const auto at = std::find_if(next.begin(), next.end(),
                                         [row](const auto& shared) { return shared.get() == row; });
            found.emplace_back(
                row, at == next.end() || row == nullptr ? -1 : static_cast<int>(at - next.begin()));
            known = found.end() - 1;
        }
        after.push_back(known->second < 0 ? QModelIndex()
                                          : createIndex(known->second, index.column()));
    }
    rows_ = std::move(next);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

HotItemsListView::HotItemsListView(QWidget* parent)
    : ReportListView(new HotItemsModel, Columns(), parent),
      items_(static_cast<HotItemsModel*>(model())), header_(new SortHeaderView(this)) {
    header_->setFont(horizontalHeader()->font());
    setHorizontalHeader(header_);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    for (std::size_t i = 0; i < kHotItemsColumns.size(); ++i) {
        setColumnWidth(static_cast<int>(i), kHotItemsColumns[i].width);
    }
    connect(header_, &QHeaderView::sectionClicked, this, &HotItemsListView::HeadingClicked);

    // The GUI thread looks for new rows itself: a worker posts nothing to it, so no queued call
    // crosses threads and a worker never waits.
    changePoll_.setInterval(kRefreshIntervalMs);
    connect(&changePoll_, &QTimer::timeout, this, [this] {
        if (rowsChanged_.exchange(false)) {
            Refresh();
        }
    });
}

HotItemsListView::~HotItemsListView() {
    Attach(nullptr);
}

void HotItemsListView::Attach(HotItemsListData* data) {
    if (data_ != nullptr) {
        data_->SetObserver(nullptr);
    }
    data_ = data;
    if (data_ != nullptr) {
        data_->SetObserver(this);
        changePoll_.start();
    } else {
        changePoll_.stop();
    }
    Refresh();
}

void HotItemsListView::HotItemRowsChanged() {
    rowsChanged_.store(true);
}

void HotItemsListView::Refresh() {
    rowsChanged_.store(false);
    HotItemsListData::Snapshot snapshot;
    if (data_ != nullptr) {
        snapshot = data_->TakeSnapshot();
    } else {
        // Nothing attached shows no rows.
        snapshot.emptied = ~std::uint64_t{0};
    }
    header_->SetSort(snapshot.sort.column, snapshot.sort.ascending);
    items_->Show(std::move(snapshot));
}

void HotItemsListView::Sort(int column, bool ascending) {
    if (data_ == nullptr || column < 0 || column >= static_cast<int>(kHotItemsColumns.size())) {
        return;
    }
    data_->Sort(column, ascending);
    Refresh();
}

void HotItemsListView::HeadingClicked(int column) {
    SortState state = header_->sortState();
    state.Click(column);
    Sort(state.column, state.ascending);
}

void HotItemsListView::Empty() {
    if (data_ != nullptr) {
        data_->Empty();
    }
    Refresh();
}

const std::string& HotItemsListView::Text(int row, int column) const {
    const HotItemRow* shown = items_->RowAt(row);
    if (shown == nullptr || column < 0 || column >= static_cast<int>(shown->columns.size())) {
        return kEmpty;
    }
    return shown->columns[static_cast<std::size_t>(column)];
}

const ListingRow* HotItemsListView::RecordAt(int row) const {
    const HotItemRow* shown = items_->RowAt(row);
    return shown == nullptr ? nullptr : &shown->listing;
}

SharedHotItemRow HotItemsListView::SharedRowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(items_->Rows().size())) {
        return nullptr;
    }
    return items_->Rows()[static_cast<std::size_t>(row)];
}

ExportResult HotItemsListView::ExportHotItems(const std::string& path) {
    Refresh();
    return bidmoor::ExportHotItems(path, HotItemExportRows(items_->Rows()));
}

void HotItemsListView::RowDoubleClicked(int row) {
    if (const ListingRow* listing = RecordAt(row)) {
        Open(listing->itemUrl);
    }
}

std::unique_ptr<QMenu> HotItemsListView::BuildContextMenu(int row) {
    // The commands act on this row's item, wherever later refreshes move it.
    const SharedHotItemRow item = SharedRowAt(row);
    if (!item) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    AddMenuCommand(*menu, "Display Details", kDisplayDetailsCommand,
                   [this, item] { Open(item->listing.itemUrl); });
    AddMenuCommand(*menu, "Display Bid History", kDisplayBidHistoryCommand,
                   [this, item] { StartLinkCommand(item, ItemPageLinkKind::BidHistory); });
    AddMenuCommand(*menu, "Display Seller's Other Auctions", kSellersOtherAuctionsCommand,
                   [this, item] { StartLinkCommand(item, ItemPageLinkKind::SellersOtherItems); });
    AddMenuCommand(*menu, "Display Sellers Feedback", kSellersFeedbackCommand,
                   [this, item] { StartLinkCommand(item, ItemPageLinkKind::Feedback); });
    AddMenuCommand(*menu, "Add Item Watch", kAddItemWatchCommand,
                   [this, item] { AddItemWatch(item); });
    return menu;
}

void HotItemsListView::StartLinkCommand(const SharedHotItemRow& row, ItemPageLinkKind kind) {
    if (connection_ == nullptr) {
        return;
    }
    auto command = std::make_unique<ItemPageLinkOpener>();
    command->SetItemUrl(row->listing.itemUrl);
    command->SetKind(kind);
    command->SetConnection(connection_, fetchOptions_);
    command->SetOpen(Opener());
    command->Start();
    if (keeper_) {
        keeper_(std::move(command));
        return;
    }
    std::erase_if(commands_, [](const auto& kept) { return kept->Finished(); });
    commands_.push_back(std::move(command));
}

void HotItemsListView::AddItemWatch(const SharedHotItemRow& row) {
    if (watch_ != nullptr) {
        watch_->AddItemWatch(ItemNumberOf(row->listing.itemUrl));
    }
}

} // namespace bidmoor
