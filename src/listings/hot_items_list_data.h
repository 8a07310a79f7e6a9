#pragma once
// The rows of the hot items results list, apart from any widget: the query workers insert into it
// from their threads, the driver sorts it, the command line prints it and the desktop list shows
// it. Inserting at any position stays cheap at a hundred thousand rows, and a sort holds the lock
// only to copy the rows out and to put them back, so that no reader waits for the sort itself.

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

// Told that the rows changed (inserted, sorted or emptied) since it last took the changes. Called
// on the changing thread, once until the observer takes the changes again; it must not block.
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
    // and the direction for the header; a column outside the list changes nothing. Any thread:
    // rows inserted while it orders are put on the sorted rows at their positions, as if they had
    // come after the sort; of two sorts at once, the one that copied the rows later wins.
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

    // A row inserted, and where it went at the time.
    struct Insert {
        long position = 0;
        SharedHotItemRow row;
    };
    // What changed since the observer last took the changes.
    struct Changes {
        SortState sort;
        // Counts the empties: rows taken with another count are no longer in the list.
        std::uint64_t emptied = 0;
        // The order changed as a whole (the first look after SetObserver, an empty, a sort, or
        // more inserts than rows): `rows` holds every row in order and `inserts` is empty.
        bool whole = false;
        std::vector<SharedHotItemRow> rows;
        // Otherwise the inserts in the order they were made; applied one after the other to the
        // rows as they were, they give the rows as they are.
        std::vector<Insert> inserts;
        // More inserts wait than `mostInserts` let through.
        bool more = false;
    };
    // For the observer: the changes since its last take, at most `mostInserts` inserts of them
    // (the rest at the next take); the observer is told again at the next change. Only while an
    // observer is set are inserts kept for it.
    Changes TakeChanges(std::size_t mostInserts = SIZE_MAX);

    // `observer` may be null; it must stay valid until it is replaced.
    void SetObserver(HotItemsListObserver* observer);

private:
    class Order;
    // Inserts waiting for the observer beyond which it is handed every row, when they outnumber
    // the rows.
    static constexpr std::size_t kWholeAfterInserts = 4096;

    bool SortRows(std::optional<std::uint64_t> fill, int column, bool ascending);
    // Under mutex_: the observer's next take gets every row.
    void ChangedWhole();
    void Changed();

    mutable std::mutex mutex_;
    std::unique_ptr<Order> order_;
    SortState sort_;
    std::uint64_t emptied_ = 0;

    // The observer's inserts since its last take; kept only while `journalOn_`.
    std::vector<Insert> journal_;
    std::size_t journalTaken_ = 0; // of journal_, already taken
    bool journalOn_ = false;
    bool whole_ = true;

    // Sorts copy the rows out, order them without the lock and put them back; the inserts made
    // meanwhile are logged and made again on the sorted rows, as if they had come after the sort.
    // Counts every insert, numbering the log's entries.
    std::uint64_t inserted_ = 0;
    std::vector<Insert> sortLog_;
    std::uint64_t sortLogStart_ = 0; // the number of sortLog_'s first entry
    int sortsRunning_ = 0;
    // The copy time (in inserts) of the latest sort put back: an older one is dropped.
    std::uint64_t lastSortFrom_ = 0;
    bool sortPutBack_ = false;

    std::mutex observerMutex_;
    HotItemsListObserver* observer_ = nullptr;
    std::atomic<bool> notified_{false};
};

// The results in the export layout: date ended (the time left), bids, price, title and address.
std::vector<HotItemExportRow> HotItemExportRows(const std::vector<SharedHotItemRow>& rows);

} // namespace bidmoor
