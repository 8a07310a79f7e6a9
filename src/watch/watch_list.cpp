/*
 * Keeps the watched rows and the updating flag under one mutex, so that the GUI thread and the
 * timer thread can share them. An update takes the item numbers with BeginUpdate, writes each
 * result by number and finishes with EndUpdate; in between, adding and deleting are refused but
 * sorting is not. Readers get copies, never references into the rows. The free functions at the
 * end add the messages for refusals.
 */
#include "watch/watch_list.h"

#include "base/messages.h"
#include "listings/row_compare.h"
#include "text/search.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bidmoor {

namespace {

// Upper-casing works byte for byte and keeps the length, so texts of different sizes are ruled out
// before any copy is made.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperCased(a) == UpperCased(b);
}

} // namespace

const std::string& WatchRow::Text(WatchColumn column) const {
    switch (column) {
    case WatchColumn::ItemNumber:
        return itemNumber;
    case WatchColumn::Price:
        return status.price;
    case WatchColumn::Bids:
        return status.bids;
    case WatchColumn::Ended:
        // Ended shares the return after the switch, which also gives every path a value.
        break;
    }
    return status.ended;
}

WatchList::AddResult WatchList::Add(std::string_view itemNumber) {
    const std::lock_guard lock(mutex_);
    // Tested first, so during an update even an empty or duplicate number is answered with
    // Updating.
    if (updating_) {
        return AddResult::Updating;
    }
    if (itemNumber.empty()) {
        return AddResult::Empty;
    }
    for (const WatchRow& row : rows_) {
        if (SameIgnoringCase(row.itemNumber, itemNumber)) {
            return AddResult::AlreadyWatched;
        }
    }
    rows_.insert(rows_.begin(), WatchRow{std::string(itemNumber), {}});
    return AddResult::Added;
}

WatchList::DeleteResult WatchList::Delete(long row) {
    const std::lock_guard lock(mutex_);
    if (updating_) {
        return DeleteResult::Updating;
    }
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return DeleteResult::NoRow;
    }
    rows_.erase(rows_.begin() + row);
    return DeleteResult::Deleted;
}

void WatchList::Sort(WatchColumn column, bool ascending) {
    const std::lock_guard lock(mutex_);
    // The order is a list of old row indexes: rows B, A sorted ascending give 1, 0. The texts are
    // passed as views into rows_, so no row may be moved until the order is complete.
    const auto order = SortedRowOrder(
        rows_.size(),
        [this, column](std::size_t row) { return std::string_view(rows_[row].Text(column)); },
        WatchListSortRules(), static_cast<int>(column), ascending);
    std::vector<WatchRow> sorted;
    sorted.reserve(rows_.size());
    for (const std::size_t row : order) {
        // Each index must occur just once in the order, or a row already moved from would be taken
        // again.
        sorted.push_back(std::move(rows_[row]));
    }
    rows_ = std::move(sorted);
}

std::size_t WatchList::RowCount() const {
    const std::lock_guard lock(mutex_);
    return rows_.size();
}

std::vector<WatchRow> WatchList::Rows() const {
    const std::lock_guard lock(mutex_);
    return rows_;
}

std::optional<WatchRow> WatchList::RowAt(long row) const {
    const std::lock_guard lock(mutex_);
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[static_cast<std::size_t>(row)];
}

// Compares exactly, unlike Add, which ignores case.
std::optional<WatchRow> WatchList::RowOf(std::string_view itemNumber) const {
    const std::lock_guard lock(mutex_);
    for (const WatchRow& row : rows_) {
        if (row.itemNumber == itemNumber) {
            return row;
        }
    }
    return std::nullopt;
}

bool WatchList::Updating() const {
    const std::lock_guard lock(mutex_);
    return updating_;
}

std::optional<std::vector<std::string>> WatchList::BeginUpdate() {
    const std::lock_guard lock(mutex_);
    // Test and set happen under one lock, so two updates cannot both begin. An empty list still
    // sets the flag and returns an empty vector, so EndUpdate is due whenever a value comes back.
    if (updating_) {
        return std::nullopt;
    }
    updating_ = true;
    std::vector<std::string> numbers;
    numbers.reserve(rows_.size());
    std::transform(rows_.begin(), rows_.end(), std::back_inserter(numbers),
                   [](const WatchRow& row) { return row.itemNumber; });
    return numbers;
}

std::optional<WatchStatus> WatchList::Write(std::string_view itemNumber,
                                            const WatchStatus& status) {
    const std::lock_guard lock(mutex_);
    for (WatchRow& row : rows_) {
        if (row.itemNumber == itemNumber) {
            // Puts the new status in and hands the old one out in one step under the lock, so the
            // caller can compare the two without a second lookup.
            return std::exchange(row.status, status);
        }
    }
    return std::nullopt;
}

void WatchList::EndUpdate() {
    const std::lock_guard lock(mutex_);
    updating_ = false;
}

namespace {

void ShowWatchError(Messages& messages, const char* text) {
    Message message;
    message.text = text;
    message.title = kWatchErrorTitle;
    messages.Show(message);
}

} // namespace

WatchList::AddResult AddWatchItem(WatchList& list, std::string_view itemNumber,
                                  Messages& messages) {
    // Add has released the lock by the time it returns, so a message box left open does not block
    // the timer thread. An empty number is refused without a message.
    const WatchList::AddResult result = list.Add(itemNumber);
    if (result == WatchList::AddResult::Updating) {
        ShowWatchError(messages, kCannotAddWhileUpdatingText);
    } else if (result == WatchList::AddResult::AlreadyWatched) {
        ShowWatchError(messages, kAlreadyWatchedText);
    }
    return result;
}

WatchList::DeleteResult DeleteWatchItem(WatchList& list, long row, Messages& messages) {
    const WatchList::DeleteResult result = list.Delete(row);
    // A missing row is passed over silently; the caller can tell it from the result.
    if (result == WatchList::DeleteResult::Updating) {
        ShowWatchError(messages, kCannotDeleteWhileUpdatingText);
    }
    return result;
}

} // namespace bidmoor
