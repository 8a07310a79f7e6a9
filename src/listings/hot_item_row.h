#pragma once
// A row of the hot items results list: its four column texts and the listing it shows.

#include "listings/row_compare.h"
#include "pages/listing_cuts.h"

#include <array>
#include <string>
#include <utility>

namespace bidmoor {

inline constexpr std::array<ListColumn, 4> kHotItemsColumns = {{
    {"Time Left", 95},
    {"Item Title", 500},
    {"Price", 100},
    {"Bids", 60},
}};

struct HotItemRow {
    // Time left, item title, price, bids: what the list shows and sorts by.
    std::array<std::string, 4> columns;
    ListingRow listing;
};

inline HotItemRow MakeHotItemRow(ListingRow listing) {
    HotItemRow row;
    row.columns = {listing.timeLeft, listing.title, listing.price, listing.bids};
    row.listing = std::move(listing);
    return row;
}

} // namespace bidmoor
