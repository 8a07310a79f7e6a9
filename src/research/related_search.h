#pragma once
// The related keywords search as plain logic: its messages and status texts, the probe page's
// page count, the result page addresses, which listings it keeps, and the search owner: what the
// search's tasks need of the dialog that runs it.

#include "listings/hot_item_criteria.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"
#include "pages/listing_cuts.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// The end of a search, each in a message box titled kRelatedMessageTitle.
inline constexpr const char* kRelatedMessageTitle = "Bidmoor";
inline constexpr const char* kRelatedStoppedText = "The query has manually been stopped !";
inline constexpr const char* kRelatedNoResultsText = "No results found for this query !";
inline constexpr const char* kRelatedFinishedText = "The query has successfully finished !";
// The search button with an empty keyword edit.
inline constexpr const char* kRelatedEmptyKeywordText = "Please input a keyword to search for !";

// The status line.
inline constexpr const char* kNoSearchDetectedText = "No Search Detected";
inline constexpr const char* kPreparingNewSearchText = "Preparing New Search";
inline constexpr const char* kCalculatingRelatedText = "Calculating Related Keywords - Please Wait";
// "Searching N of M Pages"; "Searching N of the first M of C Pages" when the probe page claimed
// C pages, more than the M read.
std::string SearchingPagesText(long long finished, long long pageCount, long long claimed = 0);
// "the search has N result pages; reading the first M ([research] max_pages)".
std::string PagesLimitedText(long long claimed, long long read);

// The probe page's copy, written into the working directory at every search.
inline constexpr const char* kProbeCopyFile = "table.txt";

// The largest page count a probe page may claim: the last page's offset, 50 times its index,
// still fits. A larger count is refused as no results.
inline constexpr long long kRelatedOffsetStep = 50;
inline constexpr long long kMaxRelatedPageCount = LONG_MAX / kRelatedOffsetStep;

// The page count of a probe page: the number after "<b>Page 1</b>", "of" and up to the next "<",
// with every "," removed (blanks before it skipped, reading up to the first non-digit; no digits
// give 0). 0 when the page has no "<b>Page 1</b>"; nothing when the count is above
// kMaxRelatedPageCount, however many digits it has.
std::optional<long long> RelatedPageCount(std::string_view probePage);

// The probe page: the site's search address with the keyword, unchanged.
std::string RelatedProbeUrl(const MarketplaceSite& site, std::string_view keyword);
// Result page `page` (from 0): the keyword, "_W0QQfrtsZ", 50 × page, "QQfsooZ1QQfsopZ1".
std::string RelatedPageUrl(const MarketplaceSite& site, std::string_view keyword, long long page);

// The search's filter: more than 0 bids, price and days left any.
HotItemCriteria RelatedFilter();
// A copy of the price with every "GBP", "EUR", "AU" and "$" removed: -1 when a blank is left,
// else the whole number it starts with (a pound sign first gives 0).
long long RelatedPriceValue(std::string_view price);
// The row acceptance rule: no empty item URL, time left, title or price, no price value of -1,
// and the filter passes (bid count, price value and days left).
bool AcceptRelatedListing(const ListingRow& row, const HotItemCriteria& filter);

// The word report's rows as the dialog shows them once sorted: every entry added at the top,
// then sorted by "Bids Per Word" (the bids sum), highest first; rows with equal bids keep the
// order they had (the reverse of first appearance).
std::vector<QueryReportRow> RelatedReportRows(const std::vector<WordStatistic>& entries);

// What the tasks of one search use of the dialog that runs it. Every operation may be called
// from any thread and none waits for the GUI thread: a dialog takes the changes over to its own
// thread (the owner tells it, and it refreshes), as the hot item results list does. Operations
// made for a search that is no longer the dialog's current one change nothing.
class RelatedSearchOwner {
public:
    virtual ~RelatedSearchOwner() = default;
    // True from the start of the search until the user stops it or it has ended.
    virtual bool IsRunning() const = 0;
    // Rows in the titles list.
    virtual long TitlesRowCount() const = 0;
    // Adds 1 to the finished pages and shows "Searching N of M Pages" with M = pageCount.
    virtual void CountFinishedPage(long long pageCount) = 0;
    // The probe page claimed `claimed` result pages, more than [research] max_pages: only the
    // first `read` are requested. Told once, before the first page.
    virtual void LimitPages(long long /*claimed*/, long long /*read*/) {}
    // Shows "Calculating Related Keywords - Please Wait" and starts the statistics over the
    // titles list.
    virtual void StartStatistics() = 0;
    // Clears the running state and shows "No Search Detected".
    virtual void ReturnToIdle() = 0;
    // The statistics' result, in order of first appearance. The report shows it with
    // redrawing off: a row at the top for each entry (QueryReportRowOf), "Total Words :" set to
    // the number of entries, then sorted by "Bids Per Word", highest first.
    virtual void ReportRows(const std::vector<WordStatistic>& entries) = 0;
};

} // namespace bidmoor
