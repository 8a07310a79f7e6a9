#pragma once
// The rows of the hot items results list, apart from any widget: the query workers insert into it
// from their threads, the driver sorts it, the command line prints it and the desktop list shows
// it. Inserting at any position stays cheap at a hundred thousand rows.

#include "export/list_export.h"
#include "listings/hot_item_row.h"
#include "listings/row_compare.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace bidmoor {

// A row once inserted never changes, so readers may keep it while the list goes on changing.
using SharedHotItemRow = std::shared_ptr<const HotItemRow>;

// Told that the rows changed (inserted, sorted or emptied) since it last took them. Called on the
// changing thread, once until the observer takes the rows again; it must not block.
class HotItemsListObserver {
public:
    virtual ~HotItemsListObserver() = default;
    virtual void HotItemRowsChanged() = 0;
};

// What a query's workers and driver need of the results list; any thread.
class HotItemsResults {
public:
    virtual ~HotItemsResults() = default;
    // Inserts the row at `position` (clamped to the rows there are) and returns where it went.
    virtual long InsertRow(long position, HotItemRow row) = 0;
    // Sorts by a column, only while the rows are still those of `fill`.
    virtual bool SortFill(std::uint64_t fill, int column, bool ascending) = 0;
    // The number of the current fill.
    virtual std::uint64_t Fill() const = 0;
};

class HotItemsListData final : public HotItemsResults {
public:
    HotItemsListData();
    ~HotItemsListData() override;
    HotItemsListData(const HotItemsListData&) = delete;
    HotItemsListData& operator=(const HotItemsListData&) = delete;

    // Inserts the row at `position` (at the end when past it, at the top when negative), stores
    // that position in its listing and returns it. Any thread.
    long InsertRow(long position, HotItemRow row) override;
    // Orders the rows by a column of the results list with its comparison, and keeps the column
    // and the direction for the header; a column outside the list changes nothing.
    void Sort(int column, bool ascending);
    // The same, only while the rows are still those of `fill` (no empty since); returns whether
    // it sorted. A query's driver sorts its own rows so, never those of a newer query.
    bool SortFill(std::uint64_t fill, int column, bool ascending) override;
    // Releases every row and begins a new fill, whose number it returns. Readers keep the rows
    // they have taken.
    std::uint64_t Empty();
    // The number of the current fill: the count of empties so far.
    std::uint64_t Fill() const override;

    std::size_t RowCount() const;
    // The rows in their order.
    std::vector<SharedHotItemRow> Rows() const;
    std::vector<ListingRow> Listings() const;
    SortState Sorting() const;

    struct Snapshot {
        std::vector<SharedHotItemRow> rows;
        SortState sort;
        // Counts the empties: rows of a snapshot with another count are no longer in the list.
        std::uint64_t emptied = 0;
    };
    // The rows and the sort state, and the observer is told again at the next change.
    Snapshot TakeSnapshot();

    // `observer` may be null; it must stay valid until it is replaced.
    void SetObserver(HotItemsListObserver* observer);

private:
    class Order;

    bool SortRows(std::optional<std::uint64_t> fill, int column, bool ascending);
    void Changed();

    mutable std::mutex mutex_;
    std::unique_ptr<Order> order_;
    SortState sort_;
    std::uint64_t emptied_ = 0;

    std::mutex observerMutex_;
    HotItemsListObserver* observer_ = nullptr;
    std::atomic<bool> notified_{false};
};

// The results in the export layout: date ended (the time left), bids, price, title and address.
std::vector<HotItemExportRow> HotItemExportRows(const std::vector<SharedHotItemRow>& rows);

} // namespace bidmoor
