/*
 * Renders the page of a watched item from its number alone, with no stored items. The last digit
 * picks the state in StateOfWatchItem, the tens digit picks the title, and remainders of the
 * number give price, bids and dates. RenderWatchItemPage then writes the rows that belong to that
 * state, with Money adding the site's currency. Nothing is remembered between calls: the caller
 * counts the requests and passes the count as asked, which is what moves a running auction.
 */
#include "sample_item_pages.h"

#include <cstdio>

namespace bidmoor::sample {

namespace {

// Takes whole cents, not negative, and pads the remainder to two digits: 2905 gives 29.05. The
// pound sign is the single Latin-1 byte A3, not UTF-8.
std::string Money(Site site, long cents) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%ld.%02ld", cents / 100, cents % 100);
    return (site == Site::USA ? "US $" : "\xA3") + std::string(amount);
}

constexpr const char* kTitles[] = {
    "Vintage brass ship's compass", "Antique oak writing slope",  "Tin toy racing car 1950s",
    "Sterling silver pocket watch", "Signed first edition novel", "Art deco table lamp",
    "Hand painted porcelain vase",  "Victorian cameo brooch",     "Mint condition stamp album",
    "Cast iron money bank",
};

} // namespace

bool IsWatchItem(long long itemNumber) {
    return itemNumber >= kFirstWatchItem && itemNumber <= kLastWatchItem;
}

// Looks at the last digit alone; the range check is left to IsWatchItem.
WatchItemState StateOfWatchItem(long long itemNumber) {
    switch (itemNumber % 10) {
    case 0:
    case 1:
    case 2:
        return WatchItemState::Running;
    case 3:
        return WatchItemState::StartingBid;
    case 4:
        return WatchItemState::BiddersList;
    case 5:
        return WatchItemState::BuyItNowOnly;
    case 6:
    case 7:
        return WatchItemState::EndedWon;
    default:
        return WatchItemState::Error;
    }
}

std::string RenderWatchItemPage(Site site, std::string_view itemHost, long long itemNumber,
                                int asked, bool changing) {
    const std::string number = std::to_string(itemNumber);
    const WatchItemState state = StateOfWatchItem(itemNumber);
    const std::string cgi = std::string(itemHost) + "/ws/eBayISAPI.dll?";
    // The last digit is dropped first, so ten neighbours share a title while their states differ:
    // 1230 to 1239 all take index 3.
    const std::string title = kTitles[(itemNumber / 10) % std::size(kTitles)];
    // Only an auction still running moves.
    const bool running = state == WatchItemState::Running || state == WatchItemState::BiddersList;
    const int step = changing && running ? asked : 0;
    // Item 1230 starts at 500 + 66 * 37 = 2942 cents and 6 bids; with changing set and asked at 2
    // it shows 31.92 and 8 bids.
    const long cents = 500 + (itemNumber % 97) * 37 + step * 125;
    const long bids = itemNumber % 7 + 1 + step;

    std::string page =
        "<html>\r\n<head><title>Item " + number + " - " + title + "</title></head>\r\n<body>\r\n";
    // The invalid item page has no heading or table, so it must return before they are begun.
    if (state == WatchItemState::Error) {
        page += "<div id=\"PageViewItemError\"><b>Invalid Item</b><br>The item you requested (" +
                number +
                ") is invalid, no longer in our database, or still being processed."
                "</div>\r\n</body>\r\n</html>\r\n";
        return page;
    }
    page += "<h1>" + title + "</h1>\r\n<p>Item number: " + number + "</p>\r\n";
    // Left open inside the link: each case that uses it adds its own count and closes the link,
    // cell and row.
    const std::string history =
        "<tr><td>History:</td><td><a href=\"" + cgi + "ViewBids&amp;item=" + number + "\">";
    page += "<table>\r\n";
    switch (state) {
    case WatchItemState::Running:
        page += "<tr><td>Current bid:</td><td><b>" + Money(site, cents) +
                "</b></td><td><a href=\"" + cgi + "MakeBid&amp;item=" + number +
                "\">Place Bid</a></td></tr>\r\n";
        page += "<tr><td>Time left:</td><td><b>" + std::to_string(1 + itemNumber % 6) +
                " days 4 hours</b></td></tr>\r\n";
        page +=
            history + std::to_string(bids) + (bids == 1 ? " bid" : " bids") + "</a></td></tr>\r\n";
        break;
    case WatchItemState::StartingBid:
        page += "<tr><td>Starting bid:</td><td><b>" + Money(site, cents) + "</b></td></tr>\r\n";
        page += "<tr><td>Time left:</td><td><b>6 days 23 hours</b></td></tr>\r\n";
        page += history + "0 bids</a></td></tr>\r\n";
        break;
    case WatchItemState::BiddersList:
        page += "<tr><td>Current bid:</td><td><b>" + Money(site, cents) + "</b></td></tr>\r\n";
        page += "<tr><td>History:</td><td><a href=\"" + cgi + "ViewBidders&amp;item=" + number +
                "\">Bidders list</a> (private auction)</td></tr>\r\n";
        break;
    case WatchItemState::BuyItNowOnly:
        page += "<tr><td>Buy It Now price:</td><td><b>" + Money(site, cents) +
                "</b></td><td><a href=\"" + cgi + "BinConfirm&amp;item=" + number +
                "\">Buy It Now</a></td></tr>\r\n";
        break;
    case WatchItemState::EndedWon:
        page += "<tr><td colspan=\"2\"><b>Bidding has ended for this item.</b></td></tr>\r\n";
        // The remainder plus one is 1 to 9, so the fixed 0 always makes a two-digit day.
        page += "<tr><td>Ended:</td><td>Jun-0" + std::to_string(1 + itemNumber % 9) +
                "-04 12:30:00 PDT</td></tr>\r\n";
        page += "<tr><td>Winning bid:</td><td><b>" + Money(site, cents) + "</b></td></tr>\r\n";
        page += history + std::to_string(bids) + " bids</a></td></tr>\r\n";
        break;
    case WatchItemState::Error:
        break;
    }
    page += "</table>\r\n</body>\r\n</html>\r\n";
    return page;
}

} // namespace bidmoor::sample
