#pragma once
// The listings of the sample marketplace's category pages, made on request from the seed, the
// category and the page number, and the pages that show them in each site's layout: the USA
// table with its cell classes, the UK table with its centred bids cell and pound prices.

#include "sample_catalog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::sample {

inline constexpr int kDefaultListingRows = 25;
// The suffix that numbers the further pages of a listing address.
inline constexpr std::string_view kPageSuffix = "QQpgnZ";

struct SampleListing {
    long long itemNumber = 0;
    std::string title; // plain text
    bool boldFirstWord = false;
    enum class Picture {
        None,
        // USA: a picture cell with its own link before the title; UK: the picture link first in
        // the row, then the title link.
        Linked,
        // UK only: the only link of the row is the picture, its title attribute holds the title.
        TitleAttribute,
    } picture = Picture::None;
    // The price as the page's text reads, e.g. "$1,234.50", "C $12.00", "GBP 8.50", pound sign
    // prices on the UK site. On the USA site a price without "$" is written as a currency word
    // and an amount in two pieces of markup.
    std::string price;
    std::string bids;     // "3", "-"
    std::string timeLeft; // as the page's text reads: "2d 10h 5m", "<1m", ""
    std::string seller;
};

// How many pages a category's listing address has: two to four.
int ListingPageCount(const CatalogCategory& category);

// The rows of one page (1 to ListingPageCount) of a category.
std::vector<SampleListing> MakeListings(Site site, const CatalogCategory& category, int page,
                                        unsigned seed, int rowsPerPage);

// The item of an item number made by MakeListings, with its category id; nothing for a number
// MakeListings never makes.
struct ListedItem {
    long categoryId = 0;
    int page = 0;
    int row = 0;
};
std::optional<ListedItem> DecodeItemNumber(long long itemNumber);

struct ListingPageParts {
    std::string listingsUrl; // "http://HOST:PORT"
    std::string itemHost;    // "http://HOST:PORT"
    std::string pagePath;    // the path of page 1, which the further pages extend
    std::string header;      // markup above the table
};

// The table of the rows in the site's layout.
std::string RenderListingTable(Site site, long categoryId, const std::vector<SampleListing>& rows,
                               std::string_view itemHost);

// The whole page, with a next-page link unless `page` is the last.
std::string RenderListingPage(Site site, const CatalogCategory& category,
                              const std::vector<SampleListing>& rows, int page, int pageCount,
                              const ListingPageParts& parts);

// The item link as the pages write it ("&amp;" between the parameters).
std::string ItemLink(std::string_view itemHost, long categoryId, long long itemNumber);

// An item page with the links to its bid history, the seller's other items and feedback.
std::string RenderItemPage(std::string_view itemHost, long long itemNumber,
                           const SampleListing* listing);

} // namespace bidmoor::sample
