#pragma once
// The hot items results list: the rows of a HotItemsListData shown in four columns, sorted by a
// click on a heading, searched by title, exported, and each item's pages opened from its context
// menu.
//
// The query tasks insert into the data from pool threads without waiting for the GUI thread;
// a change asks for one refresh a frame, which shows only what changed since the last: the new
// rows inserted where they went (or, when they went to many places at once, added at the end and
// moved to their places in one layout change), at most kMostInsertsPerFrame of them. A sort of
// more than kInlineSortRows rows runs on the pool and its order is shown once it is done, so the
// GUI thread is never held up for long at a hundred thousand rows.

#include "base/gui/frame_batch.h"
#include "base/item_watch_sink.h"
#include "base/task.h"
#include "controls/gui/report_list.h"
#include "export/list_export.h"
#include "listings/hot_items_list_data.h"
#include "listings/item_page_link_opener.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

class SortHeaderView;

// The context menu's commands.
inline constexpr int kDisplayDetailsCommand = 32795;
inline constexpr int kDisplayBidHistoryCommand = 32801;
inline constexpr int kSellersOtherAuctionsCommand = 32797;
inline constexpr int kSellersFeedbackCommand = 32799;
inline constexpr int kAddItemWatchCommand = 32805;

// The rows the list shows: the data's rows as of the changes it has taken.
class HotItemsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Inserts that landed in more separate places than this are shown by one insertion at the end
    // and one layout change.
    static constexpr std::size_t kMostInsertRuns = 8;

    explicit HotItemsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the changes. Every row of another fill: in one reset. Every row of this fill: the new
    // ones first appear at the end, then every row goes to its place in one layout change, the
    // persistent indexes (the selection) following their rows. Inserts: the new rows inserted
    // where they went, a run of neighbours at a time.
    void Show(HotItemsListData::Changes changes);
    // Shows no row (no data attached).
    void Clear();

    // The row at a position, or null.
    const HotItemRow* RowAt(int row) const;
    const std::vector<SharedHotItemRow>& Rows() const { return rows_; }

private:
    void ShowWhole(std::vector<SharedHotItemRow> rows, std::uint64_t emptied);
    void ShowInserts(std::vector<HotItemsListData::Insert> inserts);
    // Adds `added` blank rows at the end, then shows the rows `rows` makes (as many as then) in
    // one layout change; `newRowOf` gives each row's new position, or -1.
    void MoveTo(const std::function<std::vector<SharedHotItemRow>()>& rows, std::size_t added,
                const std::function<int(int row)>& newRowOf);

    std::vector<SharedHotItemRow> rows_;
    // The fill shown; none at first.
    std::uint64_t emptied_ = ~std::uint64_t{0};
};

class RowsSortTask;

class HotItemsListView final : public ReportListView, public HotItemsListObserver {
    Q_OBJECT
public:
    // The most inserts one frame's refresh shows; the rest follow in the next frames.
    static constexpr std::size_t kMostInsertsPerFrame = 20000;
    // Lists of at most this many rows are sorted on the GUI thread at once.
    static constexpr std::size_t kInlineSortRows = 2000;

    // Takes a started command task and keeps it until it has ended (stopping it first when it
    // goes before).
    using WorkerKeeper = std::function<void(std::unique_ptr<Task> task)>;

    explicit HotItemsListView(QWidget* parent = nullptr);
    // Stops observing the data and waits for its sorts; command tasks still running are stopped
    // and waited for unless a keeper holds them.
    ~HotItemsListView() override;

    // Shows `data` (null: nothing) and follows its changes; the sorts of the data attached before
    // are waited for.
    void Attach(HotItemsListData* data);
    HotItemsListData* Data() const { return data_; }

    // The connection the three link commands fetch item pages on (the main window's), with
    // `options`; null: the commands do nothing. It must outlive the commands.
    void SetPageConnection(Connection* connection, FetchOptions options = {}) {
        connection_ = connection;
        fetchOptions_ = std::move(options);
    }
    void SetWorkerKeeper(WorkerKeeper keeper) { keeper_ = std::move(keeper); }
    // Where "Add Item Watch" hands the item number; null does nothing.
    void SetItemWatch(ItemWatchSink* watch) { watch_ = watch; }

    // Sorts the rows by a column (0 time left, 1 title, 2 price, 3 bids) and shows the arrow;
    // another column changes nothing. Up to kInlineSortRows rows at once; more on the pool, the
    // new order and its arrow shown by the refresh after the sort has ended.
    void Sort(int column, bool ascending);
    // A click on a heading: a new column ascending, the sort column toggling (from the sort asked
    // for last, while one runs). A sort asked for while one runs follows it; of several, the last.
    void HeadingClicked(int column);
    // A sort runs on the pool, or waits for one to end.
    bool SortRunning() const;
    SortHeaderView& SortHeader() const { return *header_; }

    // Releases every row.
    void Empty();
    void Clear() override { Empty(); }

    // Shows the data's rows as they are now (otherwise at the next refresh); a sort still running
    // is shown once it has ended.
    void Refresh();

    const std::string& Text(int row, int column) const override;
    // The listing of a row, or null.
    const ListingRow* RecordAt(int row) const;

    // From the row after the selection mark, the next title that holds the word; otherwise
    // "Item Not Found !".
    bool Search(std::string_view word) { return FindNext(word, 1); }

    // The rows in their shown order, in the form the path's extension selects.
    ExportResult ExportHotItems(const std::string& path);

    // From any thread: asks for a refresh at the next frame, and returns at once.
    void HotItemRowsChanged() override;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    void StartLinkCommand(const SharedHotItemRow& row, ItemPageLinkKind kind);
    void AddItemWatch(const SharedHotItemRow& row);
    SharedHotItemRow SharedRowAt(int row) const;
    // Shows the changes since the last refresh, at most `mostInserts` inserts of them.
    void ShowChanges(std::size_t mostInserts);
    void StartSort(SortState sort);
    // GUI thread: the sort of that number has ended.
    void SortEnded(std::uint64_t started);
    void WaitForSorts();

    HotItemsModel* items_;
    SortHeaderView* header_;
    HotItemsListData* data_ = nullptr;
    FrameBatch frame_;
    // The sort on the pool, its number, the one to follow it, and the last one asked for.
    std::unique_ptr<RowsSortTask> sort_;
    std::uint64_t sortsStarted_ = 0;
    bool sortRunning_ = false;
    std::optional<SortState> nextSort_;
    SortState asked_;
    Connection* connection_ = nullptr;
    FetchOptions fetchOptions_;
    WorkerKeeper keeper_;
    ItemWatchSink* watch_ = nullptr;
    // Command tasks kept here when no keeper takes them.
    std::vector<std::unique_ptr<Task>> commands_;
};

} // namespace bidmoor
