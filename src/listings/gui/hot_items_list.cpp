/*
 * Keeps a Qt table model in step with a HotItemsListData and drives the view around it. A change
 * notice only asks for a frame; the frame takes the pending changes from the data, and the model
 * turns them into row insertions, a layout change or, for another fill or a shorter list, a reset.
 * Large sorts run as a pool task whose end is posted to the GUI thread and matched by number
 * against the latest start. Context menu commands hold the row itself, not its position.
 */
#include "listings/gui/hot_items_list.h"

#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"
#include "base/task.h"
#include "controls/gui/sort_header.h"

#include <QHeaderView>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace bidmoor {

namespace {

// Text returns a reference, so a cell that does not exist needs a string that outlives the call.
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
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HotItemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kHotItemsColumns.size());
}

// Null for a position out of range and also for a blank row that MoveTo has added but not yet
// filled, so callers need one test for both.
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

void HotItemsModel::Clear() {
    beginResetModel();
    rows_.clear();
    // Back to the mark for no fill, so that the next changes carry a different number and are
    // shown by a reset.
    emptied_ = ~std::uint64_t{0};
    endResetModel();
}

void HotItemsModel::Show(HotItemsListData::Changes changes) {
    // Inserts only make sense on top of the rows they were counted from. When the fill number
    // differs, those rows are not the ones shown, and the whole list is taken instead.
    if (changes.whole || changes.emptied != emptied_) {
        ShowWhole(std::move(changes.rows), changes.emptied);
        return;
    }
    ShowInserts(std::move(changes.inserts));
}

// Picks the mildest change that gives the new order: a reset for another fill, a plain insertion
// when the rows shown are still the first ones in the same order, otherwise a move that keeps the
// selection on its rows.
void HotItemsModel::ShowWhole(std::vector<SharedHotItemRow> rows, std::uint64_t emptied) {
    // A shorter list resets as well: the unsigned count of added rows further down would wrap
    // around.
    if (emptied != emptied_ || rows.size() < rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        emptied_ = emptied;
        endResetModel();
        return;
    }
    const std::size_t shown = rows_.size();
    // Reads as many elements of rows as rows_ has, which the size check above makes sure exist.
    // With 3 rows shown and 5 given, the first three unchanged, rows 3 to 4 are inserted.
    if (std::equal(rows_.begin(), rows_.end(), rows.begin())) {
        if (rows.size() > shown) {
            beginInsertRows({}, static_cast<int>(shown), static_cast<int>(rows.size()) - 1);
            rows_ = std::move(rows);
            endInsertRows();
        }
        return;
    }
    // The persistent indexes are few (the selection and the current row): each one's row is
    // looked for once, in one pass over the new order.
    std::unordered_map<const HotItemRow*, int> moved;
    // Several selected cells of one row make a single entry, so the search below can end as soon
    // as it has found moved.size() rows. A row not found keeps -1, which makes its indexes
    // invalid.
    for (const QModelIndex& index : persistentIndexList()) {
        if (const HotItemRow* row = RowAt(index.row())) {
            moved.emplace(row, -1);
        }
    }
    std::size_t found = 0;
    for (std::size_t at = 0; at < rows.size() && found < moved.size(); ++at) {
        if (const auto known = moved.find(rows[at].get()); known != moved.end()) {
            known->second = static_cast<int>(at);
            ++found;
        }
    }
    const std::size_t added = rows.size() - shown;
    // MoveTo asks for the new positions before it replaces rows_, so RowAt still finds the old row
    // here. The new order is moved out only when MoveTo calls for it.
    MoveTo([&rows] { return std::move(rows); }, added,
           [this, &moved](int row) {
               const auto known = moved.find(RowAt(row));
               return known == moved.end() ? -1 : known->second;
           });
}

namespace {

// A Fenwick tree over `size` places, each taken or free, all free at first: finds the n-th free
// place and takes it in a logarithmic number of steps.
class FreePlaces {
public:
    // Element i counts the free places among the i & -i places that end at place i, counting from
    // 1. With everything free that is the lowest set bit itself: five places give 1, 2, 1, 4, 1,
    // and top_ becomes 4, the largest power of two within the size.
    explicit FreePlaces(std::size_t size) : tree_(size + 1) {
        for (std::size_t i = 1; i <= size; ++i) {
            tree_[i] = static_cast<int>(i & (~i + 1));
        }
        top_ = 1;
        while (top_ * 2 <= size) {
            top_ *= 2;
        }
    }
    // Takes the free place that has `before` free places before it.
    std::size_t Take(std::size_t before) {
        // Needs more than `before` free places left, or the result lies past the end. With five
        // free places, Take(2) looks for the third: step 4 covers too many, step 2 is skipped
        // over, leaving one to find, and place 2 is returned. A second Take(2) then returns place
        // 3.
        std::size_t at = 0;
        int left = static_cast<int>(before) + 1;
        for (std::size_t step = size() == 0 ? 0 : top_; step != 0; step /= 2) {
            if (at + step <= size() && tree_[at + step] < left) {
                at += step;
                left -= tree_[at];
            }
        }
        // Every element whose range includes the place taken loses one; for place 2 of five these
        // are elements 3 and 4.
        for (std::size_t i = at + 1; i <= size(); i += i & (~i + 1)) {
            --tree_[i];
        }
        return at;
    }

private:
    std::size_t size() const { return tree_.size() - 1; }

    // Numbered from 1; element 0 is unused, which is why the vector has one more element than
    // there are places.
    std::vector<int> tree_;
    std::size_t top_ = 1;
};

} // namespace

// Each position counts the rows as they stood when that insert was made, earlier inserts included,
// so positions cannot be used directly as final places. Rows added at the end take a short way;
// the others have their final places worked out first.
void HotItemsModel::ShowInserts(std::vector<HotItemsListData::Insert> inserts) {
    if (inserts.empty()) {
        return;
    }
    const std::size_t shown = rows_.size();
    const std::size_t total = shown + inserts.size();
    // Each insert must land right after the one before: with 5 rows shown, positions 5 and 6
    // qualify, while 5 and 5 do not, since the second row went in front of the first.
    bool appended = true;
    for (std::size_t i = 0; i < inserts.size() && appended; ++i) {
        appended = inserts[i].position == static_cast<long>(shown + i);
    }
    if (appended) {
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(total) - 1);
        rows_.reserve(total);
        for (HotItemsListData::Insert& insert : inserts) {
            rows_.push_back(std::move(insert.row));
        }
        endInsertRows();
        return;
    }
    // Where each new row ends up: the last insert is where it went; each one before it takes the
    // place that many free places along of those the later ones left.
    FreePlaces places(total);
    std::vector<long> insertAt(total, -1); // the insert that ends up at each place, if any
    // Rows A, B with X inserted at 1 and then Y at 0 end as Y, A, X, B. Going backwards, Y takes
    // place 0; X has one free place before it among 1, 2 and 3, so it takes place 2.
    for (std::size_t i = inserts.size(); i-- > 0;) {
        // When insert i is placed, shown + i + 1 places are still free, so the upper bound here is
        // the largest value Take accepts.
        const long before = std::clamp(inserts[i].position, 0L, static_cast<long>(shown + i));
        insertAt[places.Take(static_cast<std::size_t>(before))] = static_cast<long>(i);
    }
    // Runs of neighbouring new rows, first place first.
    struct Run {
        std::size_t first;
        std::size_t count;
    };
    std::vector<Run> runs;
    for (std::size_t at = 0; at < total; ++at) {
        if (insertAt[at] < 0) {
            continue;
        }
        if (!runs.empty() && runs.back().first + runs.back().count == at) {
            ++runs.back().count;
        } else {
            runs.push_back({at, 1});
        }
    }
    if (runs.size() <= kMostInsertRuns) {
        // Each run in turn, first place first: the rows before it already stand where they end.
        for (const Run& run : runs) {
            std::vector<SharedHotItemRow> added;
            added.reserve(run.count);
            for (std::size_t at = run.first; at < run.first + run.count; ++at) {
                added.push_back(std::move(inserts[static_cast<std::size_t>(insertAt[at])].row));
            }
            beginInsertRows({}, static_cast<int>(run.first),
                            static_cast<int>(run.first + run.count) - 1);
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(run.first),
                         std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
            endInsertRows();
        }
        return;
    }
    // Old rows keep their order among themselves and fill the places no insert took. In the
    // example above A goes to 1 and B to 3.
    std::vector<int> newRow(shown);
    for (std::size_t at = 0, old = 0; at < total; ++at) {
        if (insertAt[at] < 0) {
            newRow[old++] = static_cast<int>(at);
        }
    }
    const auto merged = [&] {
        // Moved, not copied: a copy would count every row's references up and down again.
        std::vector<SharedHotItemRow> next(total);
        // rows_ already has MoveTo's blank rows at its end by now. Exactly `shown` places have no
        // insert, so this counter stops before reaching them.
        std::size_t old = 0;
        for (std::size_t at = 0; at < total; ++at) {
            next[at] = insertAt[at] >= 0
                           ? std::move(inserts[static_cast<std::size_t>(insertAt[at])].row)
                           : std::move(rows_[old++]);
        }
        return next;
    };
    // The blank rows lie beyond newRow and get -1: an index made on one of them follows no real
    // row.
    MoveTo(merged, inserts.size(), [&newRow](int row) {
        return row >= 0 && row < static_cast<int>(newRow.size())
                   ? newRow[static_cast<std::size_t>(row)]
                   : -1;
    });
}

// A layout change may reorder rows but not alter their number, so the count is raised by an
// insertion of its own first. `rows` must return exactly that many rows.
void HotItemsModel::MoveTo(const std::function<std::vector<SharedHotItemRow>()>& rows,
                           std::size_t added, const std::function<int(int row)>& newRowOf) {
    // The new rows are not told apart from the old ones in one layout change: they appear as
    // blank rows at the end first.
    if (added > 0) {
        const std::size_t shown = rows_.size();
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(shown + added) - 1);
        rows_.resize(shown + added);
        endInsertRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because a view may create persistent indexes while handling it, and
    // those have to be moved too.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const int row = newRowOf(index.row());
        after.push_back(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    // Only now, after the last newRowOf call: that function may look into rows_, and making the
    // new rows may empty the old ones.
    rows_ = rows();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts the data on the pool; its change reaches the list as every other does. `ended` runs on
// the pool once the sort is over.
class RowsSortTask final : public Task {
public:
    RowsSortTask(HotItemsListData& data, int column, bool ascending, std::function<void()> ended)
        : data_(data), column_(column), ascending_(ascending), ended_(std::move(ended)) {}
    // Waits while the members Run and Finish use still exist.
    ~RowsSortTask() override { StopAndWait(); }

protected:
    void Run() override {
        if (!Stopping()) {
            data_.Sort(column_, ascending_);
        }
    }
    void Finish() override { ended_(); }
    std::string_view TaskName() const override { return "results sort"; }

private:
    HotItemsListData& data_;
    int column_;
    bool ascending_;
    std::function<void()> ended_;
};

// The base is handed a HotItemsModel, which makes the cast of model() valid. The frame callback
// shows a limited number of inserts, unlike Refresh.
HotItemsListView::HotItemsListView(QWidget* parent)
    : ReportListView(new HotItemsModel, Columns(), parent),
      items_(static_cast<HotItemsModel*>(model())), header_(new SortHeaderView(this)),
      frame_(this, [this] { ShowChanges(kMostInsertsPerFrame); }) {
    // horizontalHeader() is still the header about to be replaced, so its font has to be taken
    // before the next line.
    header_->setFont(horizontalHeader()->font());
    setHorizontalHeader(header_);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths are kept by the header, so the new one needs them set again.
    for (std::size_t i = 0; i < kHotItemsColumns.size(); ++i) {
        setColumnWidth(static_cast<int>(i), kHotItemsColumns[i].width);
    }
    connect(header_, &QHeaderView::sectionClicked, this, &HotItemsListView::HeadingClicked);
}

HotItemsListView::~HotItemsListView() {
    // Detaches while header_, items_ and the sort task still exist: the observer goes first, then
    // the sorts are waited for.
    Attach(nullptr);
}

void HotItemsListView::Attach(HotItemsListData* data) {
    if (data_ != nullptr) {
        data_->SetObserver(nullptr);
    }
    // The sort task holds a reference to the data, so it must be over before the caller may let
    // the old data go.
    WaitForSorts();
    data_ = data;
    if (data_ != nullptr) {
        data_->SetObserver(this);
    }
    Refresh();
}

void HotItemsListView::WaitForSorts() {
    if (sort_) {
        sort_->StopAndWait();
        sort_.reset();
    }
    // The end of the sort waited for, still on its way, changes nothing.
    ++sortsStarted_;
    sortRunning_ = false;
    // A sort still waiting its turn was asked of the old data and must not start on the next.
    nextSort_.reset();
}

// Needs data_ set. Sort checks it, and SortEnded gets here only with a current number, which an
// Attach in between would have made stale.
void HotItemsListView::StartSort(SortState sort) {
    if (sort_) {
        // It has ended, or is telling so.
        sort_->Wait();
    }
    const std::uint64_t started = ++sortsStarted_;
    // The callback runs on a pool thread, so it touches no member itself and only posts; SortEnded
    // then runs on the GUI thread with the number this sort was given.
    sort_ = std::make_unique<RowsSortTask>(*data_, sort.column, sort.ascending, [this, started] {
        PostToGuiThread([this, started] { SortEnded(started); }, this);
    });
    sortRunning_ = true;
    sort_->Start();
}

void HotItemsListView::SortEnded(std::uint64_t started) {
    // If sort 4 has posted its end and WaitForSorts has since raised the number to 5, the late
    // call must not clear the flag or start anything.
    if (started != sortsStarted_) {
        return;
    }
    sortRunning_ = false;
    if (nextSort_) {
        const SortState next = *nextSort_;
        nextSort_.reset();
        StartSort(next);
    }
}

void HotItemsListView::HotItemRowsChanged() {
    frame_.Request();
}

void HotItemsListView::Refresh() {
    ShowChanges(SIZE_MAX);
}

void HotItemsListView::ShowChanges(std::size_t mostInserts) {
    if (data_ == nullptr) {
        // Nothing attached shows no rows.
        const SortState none;
        header_->SetSort(none.column, none.ascending);
        items_->Clear();
        return;
    }
    HotItemsListData::Changes changes = data_->TakeChanges(mostInserts);
    // Read before the changes are moved into the model.
    const bool more = changes.more;
    header_->SetSort(changes.sort.column, changes.sort.ascending);
    items_->Show(std::move(changes));
    if (more) {
        // What the limit held back waits for the next frame: 50000 inserts taken 20000 at a time
        // need three.
        frame_.Request();
    }
}

bool HotItemsListView::SortRunning() const {
    return sortRunning_;
}

void HotItemsListView::Sort(int column, bool ascending) {
    if (data_ == nullptr || column < 0 || column >= static_cast<int>(kHotItemsColumns.size())) {
        return;
    }
    // Recorded before the sort starts or is queued, because HeadingClicked goes on from it while
    // the header still shows the old arrow.
    asked_.column = column;
    asked_.ascending = ascending;
    // One sort at a time, so that the last one asked for is the one shown.
    if (sortRunning_) {
        // There is one waiting place, and a later request overwrites it: asking for price and then
        // bids during a title sort runs title, then bids.
        nextSort_ = asked_;
        return;
    }
    // Sorted right here up to 2000 rows, and the refresh shows the order before returning; from
    // 2001 rows the pool does it.
    if (data_->RowCount() <= kInlineSortRows) {
        data_->Sort(column, ascending);
        Refresh();
        return;
    }
    StartSort(asked_);
}

void HotItemsListView::HeadingClicked(int column) {
    // Two quick clicks on the title heading of a long list: the first starts an ascending sort,
    // the second toggles from asked_ and queues a descending one. The header's own state would not
    // yet know of the first.
    SortState state = SortRunning() ? asked_ : header_->sortState();
    state.Click(column);
    Sort(state.column, state.ascending);
}

void HotItemsListView::Empty() {
    if (data_ != nullptr) {
        data_->Empty();
    }
    Refresh();
}

// The reference points into the shown row, so it should not be kept across a refresh that may
// release that row.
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

// Unlike RowAt, hands out a share in the row, which keeps it alive after the list has dropped it.
SharedHotItemRow HotItemsListView::SharedRowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(items_->Rows().size())) {
        return nullptr;
    }
    return items_->Rows()[static_cast<std::size_t>(row)];
}

ExportResult HotItemsListView::ExportHotItems(const std::string& path) {
    // Brings in changes still waiting for a frame, so that the file holds the same rows in the
    // same order as the list.
    Refresh();
    // The qualified name is needed: inside the class the member of the same name hides the free
    // function.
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
    // Each command captures its own share of the row, so the address stays readable even if the
    // list is emptied while the menu is open.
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
    // Ended commands are cleared out only when another starts. Those still running stay, since
    // destroying one would stop it and make the GUI thread wait.
    std::erase_if(commands_, [](const auto& kept) { return kept->Finished(); });
    commands_.push_back(std::move(command));
}

void HotItemsListView::AddItemWatch(const SharedHotItemRow& row) {
    if (watch_ != nullptr) {
        watch_->AddItemWatch(ItemNumberOf(row->listing.itemUrl));
    }
}

} // namespace bidmoor
