/*
 * Decides whether two statuses of an item make a change worth telling, and words it as a title and
 * a text.
 */
#include "watch/watch_change.h"

#include "text/search.h"

namespace bidmoor {

namespace {

// An empty status means not yet updated, the invalid one a page that gave no reading.
bool IsReading(const WatchStatus& status) {
    return status != WatchStatus{} && status != InvalidWatchStatus();
}

// Adds nothing for an unchanged column, and a line end only between lines. Bids going from "5 " to
// "6 " give "Bids: 5 -> 6".
void AddLine(std::string& text, const char* name, const std::string& before,
             const std::string& after) {
    if (before == after) {
        return;
    }
    if (!text.empty()) {
        text += '\n';
    }
    // The bids keep the blank that "5 bids" leaves; it has no place in a sentence.
    text += name;
    text += ": ";
    text += TrimmedView(before);
    text += " -> ";
    text += TrimmedView(after);
}

} // namespace

std::optional<WatchChange> ChangeBetween(const std::string& itemNumber, const WatchStatus& before,
                                         const WatchStatus& after) {
    // Going from a reading to invalid and back therefore gives no change at either step.
    if (before == after || !IsReading(before) || !IsReading(after)) {
        return std::nullopt;
    }
    return WatchChange{itemNumber, before, after};
}

std::string WatchChangeTitle(const WatchChange& change) {
    return "Watched item " + change.itemNumber;
}

std::string WatchChangeText(const WatchChange& change) {
    std::string text;
    AddLine(text, "Price", change.before.price, change.after.price);
    AddLine(text, "Bids", change.before.bids, change.after.bids);
    AddLine(text, "Ended", change.before.ended, change.after.ended);
    return text;
}

} // namespace bidmoor
