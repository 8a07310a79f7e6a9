/*
 * Feeds short page fragments to ReadItemPage and checks the three strings it gives back: price,
 * bid count text and ended flag. Each row of the table at the end pairs a fragment with its
 * expected status, and a single test body runs once per row. The rows fall into ordinary auctions,
 * competing markers, fixed price pages, error pages and broken markup, so a change in the reader
 * shows up under the name of the row it touches.
 */
#include "pages/watch_page.h"

#include <gtest/gtest.h>

#include <string>

namespace bidmoor {
namespace {

struct PageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores.
    const char* name;
    std::string page;
    WatchStatus status; // price, bids, ended
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PageCase. A failure then names the row instead of dumping the object.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class ItemPageReading : public testing::TestWithParam<PageCase> {};

TEST_P(ItemPageReading, GivesThePriceBidsAndEnd) {
    // Expectations rather than assertions follow, so one run reports each of the three fields that
    // differs.
    const WatchStatus status = ReadItemPage(GetParam().page);
    EXPECT_EQ(status.price, GetParam().status.price);
    EXPECT_EQ(status.bids, GetParam().status.bids);
    EXPECT_EQ(status.ended, GetParam().status.ended);
}

// A std::string and not a literal, since the rows join it to literals with +. Its link text "5
// bids" is read as "5 ": the word goes, the blank before it stays.
const std::string kHistory5 =
    "<td>History:</td><td><a href=\"/ws?ViewBids&item=1\">5 bids</a></td>";

// Expected values stand in the order price, bids, ended. In "BidWordsRemovedEverywhere" the text
// "12 BIDS (BIDDING)" first loses "BIDS", giving "12  (BIDDING)", then "BID", giving "12  (DING)".
// The pound sign's literal is split because a hex escape takes in each hex digit that follows, so
// the 8 of the price would join it.
INSTANTIATE_TEST_SUITE_P(
    Markers, ItemPageReading,
    testing::Values(
        PageCase{"RunningWithBids",
                 "<td>Current bid:</td><td><b>US $12.50</b></td>" + kHistory5,
                 {"US $12.50", "5 ", "No"}},
        // The page is read upper-cased: the price keeps the page's currency text upper-cased.
        PageCase{"PriceUpperCased",
                 "current bid: <b>us $3.10</b> history: <a href=x>2 bids</a>",
                 {"US $3.10", "2 ", "No"}},
        PageCase{"PriceStrippedOfBlanks",
                 "Current bid: <b> \t $7.00  </b> History: <a>1 bid</a>",
                 {"$7.00", "1 ", "No"}},
        PageCase{"StartingBidNoBids",
                 "Starting bid: <B>$1.00</B> History: <a href=h>0 bids</a>",
                 {"$1.00", "0 ", "No"}},
        PageCase{"EndedWithWinningBid",
                 "<p>Ended: Jun-01-04 12:00:00</p>Winning bid: <b>US $30.00</b>" + kHistory5,
                 {"US $30.00", "5 ", "Yes"}},
        // The markers are tried in their order, not found in page order.
        PageCase{"CurrentBidWinsOverAnEarlierWinningBid",
                 "Winning bid: <b>$5.00</b> Current bid: <b>$9.00</b> History: <a>4 bids</a>",
                 {"$9.00", "4 ", "No"}},
        PageCase{"StartingBidWinsOverCurrentBid",
                 "Current bid: <b>$9.00</b> Starting bid: <b>$2.00</b> History: <a>3 bids</a>",
                 {"$2.00", "3 ", "No"}},
        PageCase{"BiddersListAfterThePrice",
                 "Current bid: <b>$4.00</b> <a href=\"/bidders\">Bidders list</a>" + kHistory5,
                 {"$4.00", "-", "No"}},
        // Only a bidders list after the price counts.
        PageCase{"BiddersListBeforeThePrice",
                 "<a href=b>Bidders list</a> Current bid: <b>$4.00</b>" + kHistory5,
                 {"$4.00", "5 ", "No"}},
        PageCase{
            "BuyItNowOnly", "<p>Buy It Now price: <b>$20.00</b></p>", {"Buy It Now", "-", "No"}},
        PageCase{"BuyItNowEnded",
                 "Ended: Jun-01-04 <p>Buy It Now price: $20.00</p>",
                 {"Buy It Now", "-", "Yes"}},
        PageCase{"EmptyPage", "", {"Invalid", "Invalid", "Invalid"}},
        PageCase{"NoMarkerAtAll",
                 "<html><body>Ended: no</body></html>",
                 {"Invalid", "Invalid", "Invalid"}},
        PageCase{"ErrorMarker",
                 "<div id=\"PageViewItemError\">Invalid item</div>Current bid: <b>$1</b>",
                 {"Invalid", "Invalid", "Invalid"}},
        PageCase{"ErrorMarkerInAnyCase",
                 "<!-- pageviewitemerror --> Buy It Now",
                 {"Invalid", "Invalid", "Invalid"}},
        // Markers out of order give the text between the positions found.
        PageCase{"PriceCloseBeforeOpen",
                 "Current bid: </b>$5.00<b> History: <a>5 bids</a>",
                 {"", "", "No"}},
        PageCase{"NoBoldAfterTheMarker",
                 "<b>$1.00</b> Current bid: $2.00 History: <a>5 bids</a>",
                 {"", "", "No"}},
        PageCase{
            "HistoryWithoutLink", "Current bid: <b>$2.00</b> History: 5 bids", {"$2.00", "", "No"}},
        PageCase{"NoHistory", "Current bid: <b>$2.00</b> <a href=x>link</a>", {"$2.00", "", "No"}},
        // Every "BIDS", then every "BID" goes from the link text.
        PageCase{"BidWordsRemovedEverywhere",
                 "Current bid: <b>$2</b> History: <a>12 Bids (bidding)</a>",
                 {"$2", "12  (DING)", "No"}},
        PageCase{"PoundPrice",
                 "Current bid: <b>\xA3"
                 "8.50</b> History: <a>3 bids</a>",
                 {"\xA3"
                  "8.50",
                  "3 ", "No"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
