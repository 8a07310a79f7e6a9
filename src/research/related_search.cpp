/*
 * Decides what a related search reads, keeps and shows: how many result pages a probe page
 * announces, where each page lies, which listings pass, and how the word report is ordered. The
 * count read here bounds the page numbers that the driver turns into addresses. No function keeps
 * state between calls, so pages loading side by side share nothing through them.
 */
#include "research/related_search.h"

#include "listings/row_compare.h"
#include "text/numbers.h"
#include "text/search.h"

#include <algorithm>
#include <numeric>

namespace bidmoor {

namespace {

constexpr std::string_view kFirstPage = "<b>Page 1</b>";
constexpr std::string_view kOf = "of";
constexpr Pos kCountAfterOf = 3; // "of" and the blank after it

// Unlike std::isspace, independent of the locale and defined for a char with a negative value.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string SearchingPagesText(long long finished, long long pageCount, long long claimed) {
    // The status line is narrow: the cut count in a few words, the setting in the README.
    if (claimed > pageCount) {
        return "Searching " + std::to_string(finished) + " of the first " +
               std::to_string(pageCount) + " of " + std::to_string(claimed) + " Pages";
    }
    return "Searching " + std::to_string(finished) + " of " + std::to_string(pageCount) + " Pages";
}

std::string PagesLimitedText(long long claimed, long long read) {
    return "the search has " + std::to_string(claimed) + " result pages; reading the first " +
           std::to_string(read) + " ([research] max_pages)";
}

// For "<b>Page 1</b> of 1,234<" the text after "of " is "1,234" and the count 1234. The driver
// ends with no results on 0 and on nothing alike.
std::optional<long long> RelatedPageCount(std::string_view probePage) {
    const Pos first = Find(probePage, kFirstPage);
    if (first < 0) {
        return 0;
    }
    const Pos of = Find(probePage, kOf, first);
    const Pos end = Find(probePage, "<", of);
    // Without "of" or the "<" after it there is no count to read.
    if (of < 0 || end < 0) {
        return 0;
    }
    const std::string_view text = SubstringView(probePage, of + kCountAfterOf, end);
    // As if every "," were gone first: they are passed over wherever they are.
    std::size_t at = 0;
    while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) {
        ++at;
    }
    // A count has no sign.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        return 0;
    }
    const long long count = ReadLeadingNumber(text.substr(at), ',').value;
    // Keeps the last page's offset within a long: with a 32-bit long the limit is 42949672, whose
    // last page starts at 42949671 * 50 = 2147483550.
    if (count > kMaxRelatedPageCount) {
        return std::nullopt;
    }
    return count;
}

std::string RelatedProbeUrl(const MarketplaceSite& site, std::string_view keyword) {
    return site.SearchAddress(keyword);
}

std::string RelatedPageUrl(const MarketplaceSite& site, std::string_view keyword, long long page) {
    return site.FurtherResultPage(keyword, static_cast<long>(page * kRelatedOffsetStep));
}

HotItemCriteria RelatedFilter() {
    HotItemCriteria filter;
    filter.bids = {Criterion::Mode::Greater, 0};
    return filter;
}

long long RelatedPriceValue(std::string_view price) {
    std::string value(price);
    for (const std::string_view mark : {"GBP", "EUR", "AU", "$"}) {
        ReplaceAll(value, mark, "");
    }
    // "$5.00 $7.00" has become "5.00 7.00", which still has a blank and is refused; "GBP12.50" has
    // become "12.50" and gives 12.
    if (value.find(' ') != std::string::npos) {
        return -1;
    }
    return LeadingInteger(value);
}

bool AcceptRelatedListing(const ListingRow& row, const HotItemCriteria& filter) {
    if (row.itemUrl.empty() || row.timeLeft.empty() || row.title.empty() || row.price.empty()) {
        return false;
    }
    const long long price = RelatedPriceValue(row.price);
    // RelatedFilter sets no limit on the price, so a refused price has to be turned away before
    // the filter.
    if (price == -1) {
        return false;
    }
    return filter.bids.Passes(BidCount(row.bids)) && filter.price.Passes(price) &&
           filter.days.Passes(DaysLeft(row.timeLeft));
}

std::vector<QueryReportRow> RelatedReportRows(const std::vector<WordStatistic>& entries) {
    std::vector<QueryReportRow> shown = QueryReportRows(entries);
    // Sorts row numbers by the text in column 1, highest first. The rows are moved only
    // afterwards, since the callback returns views into their strings.
    const std::vector<std::size_t> order = SortedRowOrder(
        shown.size(), [&shown](std::size_t row) { return std::string_view(shown[row][1]); },
        QueryReportSortRules(), 1, false);
    std::vector<QueryReportRow> sorted;
    sorted.reserve(shown.size());
    for (const std::size_t row : order) {
        sorted.push_back(std::move(shown[row]));
    }
    return sorted;
}

} // namespace bidmoor
