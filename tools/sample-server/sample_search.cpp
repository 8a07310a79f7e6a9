/*
 * Builds search result pages on request from the keyword, the page and the seed, with no stored
 * results. ParseSearchTarget turns a request target into a keyword and a page from 0;
 * RenderSearchPage asks SearchPageCountText for the page count, and an empty count ends in a page
 * without listings. Otherwise MakeListings supplies the rows under a category derived from the
 * keyword.
 */
#include "sample_search.h"

#include "sample_content.h"
#include "sample_listings.h"
#include "text/numbers.h"

#include <algorithm>
#include <cstdint>

namespace bidmoor::sample {

namespace {

// Search results are listed under categories no category page uses.
constexpr long kSearchCategoryBase = 900'000;
constexpr long kSearchCategories = 90'000;

} // namespace

// Walks back over the closing digits and keeps them as text, so their number is not bound by an
// integer's range. Leading zeros go: "lamp007" gives "7", while "lamp000" loses them all and
// returns empty.
std::string SearchPageCountText(std::string_view keyword) {
    std::size_t digits = keyword.size();
    while (digits > 0 && keyword[digits - 1] >= '0' && keyword[digits - 1] <= '9') {
        --digits;
    }
    if (digits == keyword.size()) {
        return std::to_string(1 + WordHash(keyword) % 12);
    }
    std::string count(keyword.substr(digits));
    count.erase(0, count.find_first_not_of('0'));
    return count.empty() ? std::string() : GroupedThousands(count);
}

SearchTarget ParseSearchTarget(std::string_view target) {
    SearchTarget parsed;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    }
    const auto suffix = target.rfind(kSearchPageOffset);
    if (suffix == std::string_view::npos) {
        parsed.keyword = PercentDecoded(target);
        return parsed;
    }
    parsed.keyword = PercentDecoded(target.substr(0, suffix));
    long long offset = 0;
    // The loop ends at the first non-digit, so "100QQfsooZ1" reads as 100, which is page 2. Below
    // 2^50 one more digit still fits a long long, so a very long offset cannot overflow.
    for (std::size_t i = suffix + kSearchPageOffset.size();
         i < target.size() && target[i] >= '0' && target[i] <= '9' && offset < (1LL << 50); ++i) {
        offset = offset * 10 + (target[i] - '0');
    }
    parsed.page = offset / kSearchRowsPerPage;
    return parsed;
}

std::string RenderSearchPage(Site site, const SearchTarget& target, unsigned seed,
                             std::string_view itemHost, int rows) {
    const std::string count = SearchPageCountText(target.keyword);
    std::string out = "<html>\n<head><title>" + HtmlText(target.keyword) +
                      " - search results</title></head>\n<body>\n<h1>Results for " +
                      HtmlText(target.keyword) + "</h1>\n";
    if (count.empty()) {
        out += "<p>0 items found. Try fewer words.</p>\n</body>\n</html>\n";
        return out;
    }
    CatalogCategory category;
    // Titles carry the keyword without the number that sets the page count.
    const auto digits = target.keyword.find_last_not_of("0123456789");
    // "lamp37" becomes "lamp"; a keyword of digits alone stays whole, as nothing would be left.
    category.name =
        digits == std::string::npos ? target.keyword : target.keyword.substr(0, digits + 1);
    category.id =
        kSearchCategoryBase + static_cast<long>(WordHash(target.keyword) % kSearchCategories);
    // The listings of a page follow from the keyword and the page alone.
    const int page = static_cast<int>(target.page % 1'000'000'000) + 1;
    // The remainder above keeps the page number within an int for huge offsets.
    out += RenderListingTable(
        site, category.id, MakeListings(site, category, page, seed, std::max(rows, 1)), itemHost);
    out += "<table class=\"paging\"><tr><td><b>Page " + std::to_string(page) + "</b> of " + count +
           "</td></tr></table>\n</body>\n</html>\n";
    return out;
}

} // namespace bidmoor::sample
