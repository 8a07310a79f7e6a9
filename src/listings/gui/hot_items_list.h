#pragma once
// The hot items results list: the rows of a HotItemsListData shown in four columns, sorted by a
// click on a heading, searched by title, exported, and each item's pages opened from its context
// menu.
//
// The query workers insert into the data from their own threads without waiting for the GUI
// thread; they only mark the rows changed, and the GUI thread looks for that mark every
// kRefreshIntervalMs: new rows are added at the end of the model in one insertion, then moved to
// their places in one layout change, so the window stays responsive at a hundred thousand rows.

#include "base/item_watch_sink.h"
#include "base/task.h"
#include "controls/gui/report_list.h"
#include "export/list_export.h"
#include "listings/hot_items_list_data.h"
#include "listings/item_page_link_opener.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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

// The rows the list shows: the latest snapshot of the data it has taken.
class HotItemsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HotItemsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the snapshot: after an empty in one reset; otherwise its new rows first appear at the
    // end, then every row goes to its place in one layout change, the persistent indexes (the
    // selection) following their rows.
    void Show(HotItemsListData::Snapshot snapshot);

    // The row at a position, or null.
    const HotItemRow* RowAt(int row) const;
    const std::vector<SharedHotItemRow>& Rows() const { return rows_; }

private:
    std::vector<SharedHotItemRow> rows_;
    std::uint64_t emptied_ = 0;
};

class HotItemsListView final : public ReportListView, public HotItemsListObserver {
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 40;

    // Takes a started command task and keeps it until it has ended (stopping it first when it
    // goes before).
    using WorkerKeeper = std::function<void(std::unique_ptr<Task> task)>;

    explicit HotItemsListView(QWidget* parent = nullptr);
    // Stops observing the data; command tasks still running are stopped and waited for unless a
    // keeper holds them.
    ~HotItemsListView() override;

    // Shows `data` (null: nothing) and follows its changes.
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
    // another column changes nothing.
    void Sort(int column, bool ascending);
    // A click on a heading: a new column ascending, the sort column toggling.
    void HeadingClicked(int column);
    SortHeaderView& SortHeader() const { return *header_; }

    // Releases every row.
    void Empty();
    void Clear() override { Empty(); }

    // Shows the data's rows as they are now (otherwise at the next refresh).
    void Refresh();

    const std::string& Text(int row, int column) const override;
    // The listing of a row, or null.
    const ListingRow* RecordAt(int row) const;

    // From the row after the selection mark, the next title that holds the word; otherwise
    // "Item Not Found !".
    bool Search(std::string_view word) { return FindNext(word, 1); }

    // The rows in their shown order, in the form the path's extension selects.
    ExportResult ExportHotItems(const std::string& path);

    // From any thread: marks the rows changed; the GUI thread shows them at its next look.
    void HotItemRowsChanged() override;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    void StartLinkCommand(const SharedHotItemRow& row, ItemPageLinkKind kind);
    void AddItemWatch(const SharedHotItemRow& row);
    SharedHotItemRow SharedRowAt(int row) const;

    HotItemsModel* items_;
    SortHeaderView* header_;
    HotItemsListData* data_ = nullptr;
    QTimer changePoll_;
    std::atomic<bool> rowsChanged_{false};
    Connection* connection_ = nullptr;
    FetchOptions fetchOptions_;
    WorkerKeeper keeper_;
    ItemWatchSink* watch_ = nullptr;
    // Command tasks kept here when no keeper takes them.
    std::vector<std::unique_ptr<Task>> commands_;
};

} // namespace bidmoor
