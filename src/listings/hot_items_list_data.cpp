#include "listings/hot_items_list_data.h"

#include <algorithm>
#include <utility>

namespace bidmoor {

// The rows in list order as a run of short chunks: an insert moves at most one chunk's rows, and
// finding the chunk walks a few hundred sizes at a hundred thousand rows.
class HotItemsListData::Order {
public:
    static constexpr std::size_t kChunkRows = 512;

    std::size_t size() const { return size_; }

    // A position inside the list is walked down chunk by chunk: with chunks of 512 and 300 rows,
    // 600 becomes 88 in the second. A position on a border, such as 512, goes to the end of the
    // earlier chunk. At or past the end, the row joins the last chunk.
    void Insert(std::size_t position, SharedHotItemRow row) {
        if (chunks_.empty()) {
            chunks_.emplace_back();
        }
        std::size_t chunk = chunks_.size() - 1;
        if (position >= size_) {
            position = chunks_.back().size();
        } else {
            chunk = 0;
            while (position > chunks_[chunk].size()) {
                position -= chunks_[chunk].size();
                ++chunk;
            }
        }
        std::vector<SharedHotItemRow>& rows = chunks_[chunk];
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
        ++size_;
        // At 1024 rows the chunk is cut into two of 512. The reference to it must not be used once
        // chunks_ has grown, since that insert may move the vectors.
        if (rows.size() >= 2 * kChunkRows) {
            std::vector<SharedHotItemRow> back(std::make_move_iterator(rows.begin() + kChunkRows),
                                               std::make_move_iterator(rows.end()));
            rows.resize(kChunkRows);
            chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                           std::move(back));
        }
    }

    std::vector<SharedHotItemRow> Flattened() const {
        std::vector<SharedHotItemRow> rows;
        rows.reserve(size_);
        for (const auto& chunk : chunks_) {
            rows.insert(rows.end(), chunk.begin(), chunk.end());
        }
        return rows;
    }

    // Every row, moved out in order; the order is left empty.
    std::vector<SharedHotItemRow> TakeAll() {
        std::vector<SharedHotItemRow> rows;
        rows.reserve(size_);
        for (auto& chunk : chunks_) {
            rows.insert(rows.end(), std::make_move_iterator(chunk.begin()),
                        std::make_move_iterator(chunk.end()));
        }
        Clear();
        return rows;
    }

    // Cuts full chunks and leaves the rest in the last: 1100 rows become 512, 512 and 76. A full
    // chunk takes another 512 inserts before it splits.
    void Assign(std::vector<SharedHotItemRow> rows) {
        chunks_.clear();
        size_ = rows.size();
        for (std::size_t at = 0; at < rows.size(); at += kChunkRows) {
            const std::size_t end = std::min(rows.size(), at + kChunkRows);
            chunks_.emplace_back(std::make_move_iterator(rows.begin() + static_cast<long>(at)),
                                 std::make_move_iterator(rows.begin() + static_cast<long>(end)));
        }
    }

    void Clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::vector<SharedHotItemRow>> chunks_;
    std::size_t size_ = 0;
};

HotItemsListData::HotItemsListData() : order_(std::make_unique<Order>()) {}

// Defined here, where Order is a complete type, as unique_ptr needs to delete it.
HotItemsListData::~HotItemsListData() = default;

long HotItemsListData::InsertRow(long position, HotItemRow row) {
    // Made before the lock is taken; only its position is written under it, before anyone else
    // can see the row.
    auto made = std::make_shared<HotItemRow>(std::move(row));
    {
        const std::lock_guard lock(mutex_);
        const long count = static_cast<long>(order_->size());
        position = std::clamp(position, 0L, count);
        made->listing.rowIndex = position;
        SharedHotItemRow shared = std::move(made);
        ++inserted_;
        if (sortsRunning_ > 0) {
            sortLog_.push_back({position, shared});
        }
        if (journalOn_ && !whole_) {
            journal_.push_back({position, shared});
            // Past as many inserts as rows, every row costs the observer less than the inserts.
            const std::size_t waiting = journal_.size() - journalTaken_;
            if (waiting > kWholeAfterInserts && waiting > order_->size()) {
                ChangedWhole();
            }
        }
        order_->Insert(static_cast<std::size_t>(position), std::move(shared));
    }
    Changed();
    return position;
}

void HotItemsListData::Sort(int column, bool ascending) {
    SortRows(std::nullopt, column, ascending);
}

bool HotItemsListData::SortFill(std::uint64_t fill, int column, bool ascending) {
    return SortRows(fill, column, ascending);
}

bool HotItemsListData::SortRows(std::optional<std::uint64_t> fill, int column, bool ascending) {
    const ListSortRules& rules = HotItemsSortRules();
    if (column < 0 || static_cast<std::size_t>(column) >= rules.columns.size()) {
        return false;
    }
    std::vector<SharedHotItemRow> rows;
    std::uint64_t from = 0;
    std::uint64_t emptied = 0;
    {
        const std::lock_guard lock(mutex_);
        if (fill && *fill != emptied_) {
            return false;
        }
        rows = order_->Flattened();
        from = inserted_;
        emptied = emptied_;
        if (sortsRunning_++ == 0) {
            sortLog_.clear();
            sortLogStart_ = inserted_;
        }
    }
    // The rows never change once inserted: read here without the lock.
    const auto order = SortedRowOrder(
        rows.size(),
        [&](std::size_t row) {
            return std::string_view(rows[row]->columns[static_cast<std::size_t>(column)]);
        },
        rules, column, ascending);
    std::vector<SharedHotItemRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t row : order) {
        sorted.push_back(std::move(rows[row]));
    }
    bool sameFill = false;
    bool putBack = false;
    {
        const std::lock_guard lock(mutex_);
        sameFill = emptied_ == emptied;
        // A sort that copied the rows after this one did has been put back already, and wins.
        if (sameFill && !(sortPutBack_ && from < lastSortFrom_)) {
            order_->Assign(std::move(sorted));
            for (std::size_t i = static_cast<std::size_t>(from - sortLogStart_);
                 i < sortLog_.size(); ++i) {
                order_->Insert(static_cast<std::size_t>(sortLog_[i].position), sortLog_[i].row);
            }
            sort_.column = column;
            sort_.ascending = ascending;
            lastSortFrom_ = from;
            sortPutBack_ = true;
            ChangedWhole();
            putBack = true;
        }
        if (--sortsRunning_ == 0) {
            sortLog_.clear();
        }
    }
    if (putBack) {
        Changed();
    }
    return sameFill;
}

std::uint64_t HotItemsListData::Empty() {
    std::uint64_t fill = 0;
    {
        const std::lock_guard lock(mutex_);
        order_->Clear();
        fill = ++emptied_;
        ChangedWhole();
    }
    Changed();
    return fill;
}

std::uint64_t HotItemsListData::Fill() const {
    const std::lock_guard lock(mutex_);
    return emptied_;
}

std::size_t HotItemsListData::RowCount() const {
    const std::lock_guard lock(mutex_);
    return order_->size();
}

std::vector<SharedHotItemRow> HotItemsListData::Rows() const {
    const std::lock_guard lock(mutex_);
    return order_->Flattened();
}

// The listings are copied after Rows has released the lock, so a long copy doesn't hold up the
// inserting threads.
std::vector<ListingRow> HotItemsListData::Listings() const {
    std::vector<ListingRow> listings;
    for (const SharedHotItemRow& row : Rows()) {
        listings.push_back(row->listing);
    }
    return listings;
}

SortState HotItemsListData::Sorting() const {
    const std::lock_guard lock(mutex_);
    return sort_;
}

HotItemsListData::Changes HotItemsListData::TakeChanges(std::size_t mostInserts) {
    // Cleared first: a change made while the rows are copied is told again.
    notified_.store(false);
    Changes changes;
    const std::lock_guard lock(mutex_);
    changes.sort = sort_;
    changes.emptied = emptied_;
    if (whole_) {
        whole_ = false;
        changes.whole = true;
        changes.rows = order_->Flattened();
        return changes;
    }
    const std::size_t waiting = journal_.size() - journalTaken_;
    const std::size_t taken = std::min(waiting, mostInserts);
    if (journalTaken_ == 0 && taken == journal_.size()) {
        changes.inserts.swap(journal_);
    } else {
        const auto first = journal_.begin() + static_cast<std::ptrdiff_t>(journalTaken_);
        changes.inserts.assign(std::make_move_iterator(first),
                               std::make_move_iterator(first + static_cast<std::ptrdiff_t>(taken)));
        journalTaken_ += taken;
    }
    if (journalTaken_ == journal_.size()) {
        journal_.clear();
        journalTaken_ = 0;
    }
    changes.more = taken < waiting;
    return changes;
}

void HotItemsListData::SetObserver(HotItemsListObserver* observer) {
    {
        const std::lock_guard lock(mutex_);
        journalOn_ = observer != nullptr;
        ChangedWhole();
    }
    const std::lock_guard lock(observerMutex_);
    observer_ = observer;
    notified_.store(false);
}

void HotItemsListData::ChangedWhole() {
    whole_ = true;
    journal_.clear();
    journalTaken_ = 0;
}

void HotItemsListData::Changed() {
    if (notified_.exchange(true)) {
        return;
    }
    const std::lock_guard lock(observerMutex_);
    if (observer_ != nullptr) {
        observer_->HotItemRowsChanged();
    }
}

std::vector<HotItemExportRow> HotItemExportRows(const std::vector<SharedHotItemRow>& rows) {
    std::vector<HotItemExportRow> out;
    out.reserve(rows.size());
    for (const SharedHotItemRow& row : rows) {
        out.push_back({row->columns[0], row->columns[3], row->columns[2], row->columns[1],
                       row->listing.itemUrl});
    }
    return out;
}

} // namespace bidmoor
