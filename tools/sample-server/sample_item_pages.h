#pragma once
// Item pages for the item watch: a range of item numbers whose pages show every state the
// watch's update reads, with prices and bids that can move from one request to the next.

#include "sample_catalog.h"

#include <string>
#include <string_view>

namespace bidmoor::sample {

// Item numbers 1000 to 1999 (numbers no listing page uses); the last digit picks the state.
inline constexpr long long kFirstWatchItem = 1000;
inline constexpr long long kLastWatchItem = 1999;

enum class WatchItemState {
    Running,      // last digit 0 to 2: a current bid and a bid history link
    StartingBid,  // 3: no bid yet
    BiddersList,  // 4: a current bid and a bidders list in place of the history's count
    BuyItNowOnly, // 5: no auction, a Buy It Now price
    EndedWon,     // 6 and 7: ended, with the winning bid
    Error,        // 8 and 9: the marketplace's invalid item page
};

bool IsWatchItem(long long itemNumber);
WatchItemState StateOfWatchItem(long long itemNumber);

// The page of a watch item asked for the (`asked` + 1)-th time. With `changing`, a running
// auction's price and bids grow with every request; otherwise they stay as on the first.
std::string RenderWatchItemPage(Site site, std::string_view itemHost, long long itemNumber,
                                int asked, bool changing);

} // namespace bidmoor::sample
