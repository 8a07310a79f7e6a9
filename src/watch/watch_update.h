#pragma once
// One update of the item watch: every watched item's page is fetched from the site selected when
// the update starts, read, and its result written into the row of that item.

#include "net/connection.h"

#include <functional>
#include <string>

namespace bidmoor {

class MarketplaceSite;
class WatchList;
class WatchChangeSink;
class WatchServices;

inline constexpr std::size_t kWatchPageBuffer = 6000;

// "Updating Item #" and the item number.
std::string UpdatingItemText(const std::string& itemNumber);

struct WatchUpdateOptions {
    // The status line and the rows' redisplay; null shows nothing.
    WatchServices* services = nullptr;
    // Told of each item whose price, bids or ended state the update changed; null tells no one.
    WatchChangeSink* changes = nullptr;
    // Asked before each item and while a page is read; when it says stop, the update ends and
    // writes nothing more (the program is ending, or the command line was interrupted).
    std::function<bool()> stop;
};

enum class WatchUpdateOutcome {
    Done,
    Stopped,
    // Another update was running: nothing was done.
    AlreadyUpdating,
};

// The site is read once by the caller and serves for the whole update. A row deleted meanwhile
// is skipped; the updating flag is cleared on every way out.
WatchUpdateOutcome UpdateAll(WatchList& list, const MarketplaceSite& site, Connection& connection,
                             const WatchUpdateOptions& options = {});

} // namespace bidmoor
