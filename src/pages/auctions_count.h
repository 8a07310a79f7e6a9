#pragma once
// Today's auctions of a site's overview page: the per-category item counts, their shares of the
// site's total, and the rows they make, in key order or sorted by count.

#include "text/pos.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

struct AuctionRecord {
    std::shared_ptr<const std::string> categoryKey; // the key of the section the row was found
                                                    // in, shared by the section's rows
    long rowIndex = 0;   // the list position at which the row was inserted
    std::string address; // the row's category listing page
};

// One row of an auctions list; the row owns its record.
struct AuctionRow {
    std::string name;       // column 0
    std::string count;      // column 1, digits grouped with ","
    std::string percentage; // column 2, "%.2f" and "%"
    AuctionRecord record;
};

struct AuctionCount {
    std::vector<AuctionRow> rows; // in page order, percentages filled in
    double total = 0;             // sum of every row's count
    // Each row's count column as a whole number ("," removed), in step with the rows: what the
    // sort by count compares, read once from the page.
    std::vector<long long> counts;
};

// Digits at the start of `text` up to the first other character; 0 when there are none.
long long LeadingWholeNumber(std::string_view text);
// count / total x 100 with two decimals and "%"; "0.00%" when the total is 0.
std::string PercentageText(long long count, double total);

// Scans the section of every key; the rows come in key order, each section's in page order. A
// section runs from the key's first occurrence up to the first link of the site that is not a
// listing link, and never past the start of the next top-level category's link. A row whose
// markers are not all found there ends its section and is not stored; a key that is not in the
// page yields no rows. Each part of the page is read once: a key that came before in `keys`, a
// section that begins where an earlier one (in page order) has already read, and a link that an
// earlier row stands on yield no further rows. So time and rows grow with the page, not with the
// number of keys.
AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           std::string_view listingsHost, std::string_view domainSuffix);

enum class AuctionOrder {
    Key,               // as above
    LargestCountFirst, // then sorted as SortAuctionCount(count, 0) sorts them
};

// The same with the page's category link starts (CategoryLinkStarts) already known, in the
// order asked for; the row indexes are those of key order either way.
AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           const std::vector<Pos>& linkStarts, std::string_view listingsHost,
                           std::string_view domainSuffix, AuctionOrder order);

// Column 1 compares as whole numbers with "," removed, other columns as bytes. Direction 0:
// numbers largest first, texts ascending; 1 reverses both. Equal rows keep their order.
void SortAuctionRows(std::vector<AuctionRow>& rows, int column, int direction);
// The same sort by column 1 of a count's rows, by the numbers the count has read.
void SortAuctionCount(AuctionCount& count, int direction);

} // namespace bidmoor
