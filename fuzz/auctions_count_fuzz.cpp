// The auctions count. The input's first line is the site's listings host, its second the domain
// suffix, the rest the overview page. Any page gives rows in key order with their indexes, no
// more rows than the page has links, percentages, and the sort by count that the list starts with.

#include "fuzz_input.h"

#include "pages/auctions_count.h"
#include "pages/listings_index.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    std::string_view page = bidmoor::fuzz::Bytes(data, size);
    const std::string_view host = bidmoor::fuzz::TakeLine(page);
    const std::string_view suffix = bidmoor::fuzz::TakeLine(page);
    const bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
    bidmoor::AuctionCount count = bidmoor::CountAuctions(page, overview.keys, host, suffix);

    const auto links = static_cast<std::size_t>(std::count(page.begin(), page.end(), '<'));
    Check(count.rows.size() <= links, "a row stands on a link of its own");
    Check(count.total >= 0, "a total of whole numbers");
    for (std::size_t i = 0; i < count.rows.size(); ++i) {
        const bidmoor::AuctionRow& row = count.rows[i];
        Check(row.record.rowIndex == static_cast<long>(i), "rows numbered in insertion order");
        Check(row.record.categoryKey != nullptr, "a row knows its key");
        Check(row.percentage.ends_with("%"), "a percentage");
    }
    Check(count.counts.size() == count.rows.size(), "a number for every row");
    std::vector<bidmoor::AuctionRow> byText;
    for (const bidmoor::AuctionRow& row : count.rows) {
        byText.push_back({row.name, row.count, row.percentage, {nullptr, row.record.rowIndex, {}}});
    }
    bidmoor::SortAuctionRows(byText, 1, 0);
    bidmoor::SortAuctionCount(count, 0);
    for (std::size_t i = 0; i < count.rows.size(); ++i) {
        Check(count.rows[i].record.rowIndex == byText[i].record.rowIndex,
              "the count's numbers sort as the count texts do");
    }
    return 0;
}
