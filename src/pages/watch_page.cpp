/*
 * Upper-cases the page once, then picks the three watch columns out of its HTML by fixed markers.
 * The bid marker anchors the rest: the price is sought after it and the bid count after the price.
 */
#include "pages/watch_page.h"

#include "text/search.h"

#include <array>

namespace bidmoor {

namespace {

// Tried in this order; the first one the page holds wins, wherever it stands.
constexpr std::array<std::string_view, 3> kBidMarkers{
    "STARTING BID:", "CURRENT BID:", "WINNING BID:"};

} // namespace

WatchStatus InvalidWatchStatus() {
    return {kInvalidText, kInvalidText, kInvalidText};
}

WatchStatus ReadItemPage(std::string_view pageText) {
    const std::string page = UpperCased(pageText);
    // The marker is written in mixed case, so it is upper-cased as well; as it stands it could not
    // match the upper-cased page.
    if (Find(page, UpperCased(kItemPageErrorMarker)) >= 0) {
        return InvalidWatchStatus();
    }
    WatchStatus status;
    status.ended = Find(page, "ENDED:") >= 0 ? "Yes" : "No";

    Pos marker = -1;
    for (const std::string_view bidMarker : kBidMarkers) {
        marker = Find(page, bidMarker);
        if (marker >= 0) {
            break;
        }
    }
    if (marker < 0) {
        // Reached only without a bid marker, so an auction that also offers Buy It Now still shows
        // its bid.
        if (Find(page, "BUY IT NOW") >= 0) {
            status.price = kBuyItNowText;
            status.bids = "-";
            return status;
        }
        return InvalidWatchStatus();
    }

    const Pos open = Find(page, "<B>", marker);
    const Pos close = Find(page, "</B>", open);
    status.price = open < 0 ? std::string() : Trimmed(Substring(page, open + 3, close));

    if (Find(page, ">BIDDERS LIST", close) >= 0) {
        status.bids = "-";
        return status;
    }
    const Pos history = Find(page, "HISTORY:", close);
    const Pos linkEnd = Find(page, "</A>", history);
    if (linkEnd >= 0) {
        // For ">5 BIDS</A>" this takes the "5 BIDS" between the last ">" and the link's end.
        status.bids = Substring(page, FindLastBefore(page, ">", linkEnd) + 1, linkEnd);
        // The plural goes first: removing "BID" first would turn "5 BIDS" into "5 S".
        ReplaceAll(status.bids, "BIDS", "");
        ReplaceAll(status.bids, "BID", "");
    }
    return status;
}

} // namespace bidmoor
