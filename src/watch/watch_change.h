#pragma once
// What an update changed in a watched item: its readings before and after, when the price, the
// bids or the ended state differ. The desktop program tells it from the notification area while
// its window is hidden there.

#include "pages/watch_page.h"

#include <optional>
#include <string>

namespace bidmoor {

struct WatchChange {
    std::string itemNumber;
    WatchStatus before;
    WatchStatus after;

    bool operator==(const WatchChange&) const = default;
};

// Only a difference between two readings of the page counts: the first update of an item
// (nothing shown before) and a page that could not be read ("Invalid", which a network error
// gives too) tell nothing about the auction.
std::optional<WatchChange> ChangeBetween(const std::string& itemNumber, const WatchStatus& before,
                                         const WatchStatus& after);

// "Watched item 1000".
std::string WatchChangeTitle(const WatchChange& change);
// One line per changed column, old and new: "Price: US $15.47 -> US $16.00".
std::string WatchChangeText(const WatchChange& change);

// Where an update hands its changes: once per changed item per update, on the updating thread.
class WatchChangeSink {
public:
    virtual ~WatchChangeSink() = default;
    virtual void WatchItemChanged(const WatchChange& change) = 0;
};

} // namespace bidmoor
