#pragma once
// What an update of the item watch reads from an item page: the price, the bids and whether the
// auction has ended, found by their markers in the upper-cased page text.

#include <string>
#include <string_view>

namespace bidmoor {

inline constexpr std::string_view kItemPageErrorMarker = "PageViewItemError";
inline constexpr const char* kInvalidText = "Invalid";
inline constexpr const char* kBuyItNowText = "Buy It Now";

// The three status columns of a watch row.
struct WatchStatus {
    std::string price;
    std::string bids;
    std::string ended;

    bool operator==(const WatchStatus&) const = default;
};

// "Invalid" in all three columns.
WatchStatus InvalidWatchStatus();

// Reads a page as an update does. The price and bids keep the page's text upper-cased (for
// instance "US $12.50" and "5 ").
WatchStatus ReadItemPage(std::string_view pageText);

} // namespace bidmoor
