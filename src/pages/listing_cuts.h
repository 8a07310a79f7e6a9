#pragma once
// The listing pages of a hot item query as plain text logic: which listing addresses a category
// has in the overview page, the item rows of a USA or UK listing page and its next-page link,
// and the walk over a listing address's pages.

#include "marketplace/marketplace_site.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bidmoor {

// One listing of a listing or search result page. The results list row that shows it owns it.
struct ListingRow {
    std::string title;    // cleaned
    std::string itemUrl;  // "&amp;" already "&"
    std::string bids;     // as cut
    std::string price;    // as cut, currency mark included
    std::string timeLeft; // "&lt;" and "&gt;" removed, trimmed
    std::string extra;    // empty for the hot item query
    long rowIndex = -1;   // where the row was inserted into its list
};

struct ListingPage {
    // Every item row in page order, incomplete ones included (the keeping rules drop them).
    std::vector<ListingRow> items;
    // The next page's address; empty when the page has none or no item.
    std::string nextPage;
};

// The item rows of a USA listing page. `itemLinkMarker` begins every item link; `listingsUrl`
// goes in front of the page's own next-page path.
ListingPage CutUsaListingPage(std::string_view page, std::string_view itemLinkMarker,
                              std::string_view listingsUrl);
// The item rows of a UK listing page; the same for its markers.
ListingPage CutUkListingPage(std::string_view page, std::string_view itemLinkMarker,
                             std::string_view listingsUrl);
// The cut of the site's own layout.
ListingPage CutListingPage(const MarketplaceSite& site, std::string_view page);

// The next-page links, as the cuts read them: USA anywhere in the page; UK after `from`, the
// continuation point of the page's last item. Empty when there is none.
std::string UsaNextPage(std::string_view page, std::string_view listingsUrl);
std::string UkNextPage(std::string_view page, long from, std::string_view listingsUrl);

// The listing addresses of one category in the overview page, each with the sort suffix of the
// hot item query: the category's own link, then the links after it up to the first link of the
// site that is no listing link, the next top-level category's link, or the last link of the site.
// An address that occurs twice is listed once.
std::vector<std::string> ListingAddresses(std::string_view overviewPage,
                                          std::string_view categoryKey,
                                          std::string_view listingsHost,
                                          std::string_view domainSuffix);

// What a walk over listing pages needs from its worker.
struct ListingWalkHooks {
    // Checked before every item and before every next page.
    std::function<bool()> queryRunning;
    // The page text of an address (what was read before a failure, possibly nothing).
    std::function<std::string(const std::string& address)> fetch;
    std::function<ListingPage(std::string_view page)> cut;
    // Every item cut from a page that is within the page depth, in page order.
    std::function<void(ListingRow&& item)> item;
    // A page whose items have all been handed over.
    std::function<void()> searchedPage;
};

enum class WalkEnd {
    Done,    // every page within the depth is read, or the pages ran out
    Stopped, // the query no longer runs
};

// The walk over one listing address a page at a time, for a worker that fetches its pages
// itself: the rules of WalkListingAddress, which runs on it. Its hooks' fetch and cut go unused.
class ListingAddressWalk {
public:
    ListingAddressWalk(std::string address, long pageDepth);

    // The page to fetch first: the address itself.
    const std::string& address() const { return address_; }
    // Hands over the items of the page last asked for, cut, and says which page to fetch next;
    // nothing once the walk has ended (end()).
    std::optional<std::string> Read(ListingPage page, const ListingWalkHooks& hooks);
    WalkEnd end() const { return end_; }

private:
    std::string address_;
    long pageDepth_;
    long pagesRead_ = 0;
    std::unordered_set<std::string> read_;
    WalkEnd end_ = WalkEnd::Done;
};

// The pages of one listing address up to `pageDepth`, following next-page links. A page without
// any item ends the address uncounted; a next-page link back to a page already read ends it too,
// so no page is fetched twice for one address.
WalkEnd WalkListingAddress(const std::string& address, long pageDepth,
                           const ListingWalkHooks& hooks);
// Every address in turn; stops at once when the query no longer runs.
WalkEnd WalkListingAddresses(const std::vector<std::string>& addresses, long pageDepth,
                             const ListingWalkHooks& hooks);

} // namespace bidmoor
