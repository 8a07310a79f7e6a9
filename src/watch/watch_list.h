#pragma once
// The rows of the item watch: an item number and the three status columns an update writes.
// Shared by the GUI thread (add, delete, sort, display) and the timer thread (the update), so
// every access goes through one lock, which also holds the updating flag.

#include "pages/watch_page.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

class Messages;

inline constexpr const char* kWatchErrorTitle = "Bidmoor Error !";
inline constexpr const char* kCannotAddWhileUpdatingText =
    "Cannot add a new item while an update is taking place";
inline constexpr const char* kAlreadyWatchedText = "Item is already in the list";
inline constexpr const char* kCannotDeleteWhileUpdatingText =
    "Cannot delete an item while an update is taking place";

enum class WatchColumn { ItemNumber = 0, Price = 1, Bids = 2, Ended = 3 };
inline constexpr int kWatchColumnCount = 4;

struct WatchRow {
    std::string itemNumber; // as entered
    WatchStatus status;     // empty until the first update

    const std::string& Text(WatchColumn column) const;
};

class WatchList {
public:
    enum class AddResult { Added, Updating, Empty, AlreadyWatched };
    enum class DeleteResult { Deleted, Updating, NoRow };

    // Inserts a row at the top, unless an update runs, the number is empty or a row has the same
    // item number (ignoring case).
    AddResult Add(std::string_view itemNumber);
    // Removes the row at `row` (a selection mark; -1 for none), unless an update runs.
    DeleteResult Delete(long row);
    // Orders the rows by one column's texts, by the watch list's rules of the sortable lists
    // (stable); allowed during an update.
    void Sort(WatchColumn column, bool ascending);

    std::size_t RowCount() const;
    std::vector<WatchRow> Rows() const;
    std::optional<WatchRow> RowAt(long row) const;
    // The row whose item number is `itemNumber`, or nothing.
    std::optional<WatchRow> RowOf(std::string_view itemNumber) const;
    bool Updating() const;

    // The update's side. Begin sets the updating flag and returns the item numbers to update,
    // or nothing when an update already runs. Write finds the row by its item number when it
    // writes, so a sort meanwhile cannot put a result into another item's row, and returns what
    // the row showed before; nothing when no row has that number any more. End clears the flag.
    std::optional<std::vector<std::string>> BeginUpdate();
    std::optional<WatchStatus> Write(std::string_view itemNumber, const WatchStatus& status);
    void EndUpdate();

private:
    mutable std::mutex mutex_;
    std::vector<WatchRow> rows_;
    bool updating_ = false;
};

// Add or delete as the dialog's commands do, with their refusals shown as messages.
WatchList::AddResult AddWatchItem(WatchList& list, std::string_view itemNumber, Messages& messages);
WatchList::DeleteResult DeleteWatchItem(WatchList& list, long row, Messages& messages);

} // namespace bidmoor
