/*
 * Counts a site's auctions per category by scanning its overview page for listing links with a
 * count behind them. CAuctionThread::Run waits for the listings index, then CountAuctions finds
 * the keys, lets ScanSection read their sections in page order and puts the rows back in key order
 * with percentages. CountProgress carries what has been read from one section to the next, so the
 * scan depends on that page order. The rows end up in CAuctionsListData, whose mutex guards rows,
 * sort state and observer, and the observer is told after the sort.
 */
#include "keywords/auction_thread.h"

#include "keywords/listings_index.h"
#include "web/text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_set>
#include <utility>

namespace bidmoor {

namespace {

constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kTagClose = ">";
constexpr std::string_view kLinkEnd = "</a>";
constexpr std::string_view kCountOpen = "> (";
constexpr std::string_view kCountClose = ")";
constexpr std::string_view kListingPage = "ListingItemList";
constexpr Pos kLinkTagLength = 9; // `<a href="`

// What the sections of one count have read so far. Sections are scanned in page order, so every
// position below `reached` has been read, every link tag looked at lies at or before
// `lastLink`, and the link tags before the rows are found by one forward pass over the page.
class CountProgress {
public:
    explicit CountProgress(std::string_view page) : page_(page) {}

    // The last "<" before `position`, or -1. `position` never decreases from one call to the next.
    Pos TagOpenBefore(Pos position) {
        // Searches just the text passed since the last call, so the page is gone over once. After
        // a call at 500, one at 620 looks at 500 to 619 and keeps the old answer when no "<" is
        // there.
        if (position > scanned_) {
            const std::string_view fresh = page_.substr(
                static_cast<std::size_t>(scanned_), static_cast<std::size_t>(position - scanned_));
            if (const auto at = fresh.rfind(kTagOpen.front()); at != std::string_view::npos) {
                lastTagOpen_ = scanned_ + static_cast<Pos>(at);
            }
            scanned_ = position;
        }
        return position >= scanned_ ? lastTagOpen_ : FindLastBefore(page_, kTagOpen, position);
    }

    Pos reached = 0;
    Pos lastLink = -1;

private:
    std::string_view page_;
    Pos scanned_ = 0;
    Pos lastTagOpen_ = -1;
};

// The forward searches of one section: inside [0, end) only, noting how far they have read.
class SectionSearch {
public:
    SectionSearch(std::string_view page, Pos end)
        : window_(page.substr(0, static_cast<std::size_t>(end))) {}

    // A negative `from` means an earlier search failed and yields -1 again, so several searches
    // can be chained and checked together afterwards.
    Pos Find(std::string_view what, Pos from) {
        if (from < 0) {
            return -1;
        }
        const Pos at = bidmoor::Find(window_, what, from);
        // A miss counts the whole window as read, a hit counts up to the end of the match.
        // CountAuctions skips later sections that begin inside what was read.
        const Pos read =
            at < 0 ? static_cast<Pos>(window_.size()) : at + static_cast<Pos>(what.size());
        reached_ = std::max(reached_, read);
        return at;
    }

    Pos reached() const { return reached_; }

private:
    std::string_view window_;
    Pos reached_ = 0;
};

// The host is searched for once, to reach the first link; each further row starts from the next
// domain suffix behind the previous count. Rows already stored stay when a later one ends the
// section.
void ScanSection(std::string_view page, Pos begin, Pos end,
                 const std::shared_ptr<const std::string>& key, std::string_view listingsHost,
                 std::string_view domainSuffix, CountProgress& progress,
                 std::vector<AuctionRow>& rows) {
    SectionSearch search(page, end);
    Pos q = search.Find(listingsHost, begin);
    while (q >= 0) {
        const Pos d = search.Find(domainSuffix, q);
        if (d < 0) {
            break;
        }
        // The suffix stands inside the address, so the nearest "<" before it opens the link tag.
        const Pos s = progress.TagOpenBefore(d);
        // A link looked at before, or no "<" before the suffix, ends the section.
        if (s < 0 || s >= d || s <= progress.lastLink) {
            break;
        }
        progress.lastLink = s;
        const Pos e = search.Find(kTagClose, s);
        if (e < 0) {
            break;
        }
        // Leaves out the tag's opening and the closing quote: with "<" at 100 and ">" at 140 the
        // address runs from 109 up to 139.
        std::string address = Substring(page, s + kLinkTagLength, e - 1);
        if (address.find(kListingPage) == std::string::npos) {
            break;
        }
        const Pos t = search.Find(kLinkEnd, e);
        // Starts at the link end itself, because the ">" that closes it can be the first character
        // of the count opener.
        const Pos u = search.Find(kCountOpen, t);
        const Pos v = search.Find(kCountClose, u);
        // An incomplete row, or one that would not move the scan forward, ends the section.
        if (t < 0 || u < 0 || v < 0 || v <= q) {
            break;
        }
        AuctionRow row;
        row.name = CleanedText(Substring(page, e + 1, t));
        row.count = Substring(page, u + 3, v); // grouped once the rows are counted
        row.record.categoryKey = key;
        row.record.address = std::move(address);
        rows.push_back(std::move(row));
        q = v;
    }
    // Every way out of the loop comes through here, so a section that gave no rows still notes how
    // far it has read.
    progress.reached = std::max(progress.reached, search.reached());
}

// Undoes the grouping first: "1,204" gives 1204, where LeadingWholeNumber alone would stop at the
// comma and give 1.
long long CountOfColumn(std::string_view text) {
    std::string digits(text);
    ReplaceAll(digits, ",", "");
    return LeadingWholeNumber(digits);
}

const std::string& ColumnText(const AuctionRow& row, int column) {
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.count;
    default:
        return row.percentage;
    }
}

} // namespace

long long LeadingWholeNumber(std::string_view text) {
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const int digit = c - '0';
        // Tests before multiplying, since signed overflow is undefined; a number too large for
        // long long becomes LLONG_MAX.
        if (value > (LLONG_MAX - digit) / 10) {
            return LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string PercentageText(long long count, double total) {
    // The test avoids a division by zero when nothing was counted; 1 of 3 gives "33.33%".
    const double share = total > 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", share);
    return text;
}

AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           std::string_view listingsHost, std::string_view domainSuffix) {
    // The first of equal keys stands for them all; an empty key would "occur" at the top of
    // every page.
    std::vector<std::size_t> counted;
    // These views, like those in `seen`, point into `keys`, and `texts` stays in step with
    // `counted`, so begins[i] belongs to keys[counted[i]].
    std::vector<std::string_view> texts;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].empty() && seen.insert(keys[i]).second) {
            counted.push_back(i);
            texts.push_back(keys[i]);
        }
    }
    const std::vector<Pos> begins = FindFirstOfEach(page, texts);
    struct Section {
        std::size_t key;
        Pos begin;
        std::vector<AuctionRow> rows;
    };
    std::vector<Section> sections;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (begins[i] >= 0) {
            sections.push_back({counted[i], begins[i], {}});
        }
    }
    // CountProgress needs positions that move forward, so sections are scanned by where they
    // begin, not by the order of their keys.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.begin < b.begin; });

    const std::vector<Pos> linkStarts = CategoryLinkStarts(page);
    CountProgress progress(page);
    for (Section& section : sections) {
        if (section.begin < progress.reached) {
            continue; // inside what an earlier section has read
        }
        const Pos end = CategorySectionEnd(linkStarts, section.begin, page.size());
        ScanSection(page, section.begin, end,
                    std::make_shared<const std::string>(keys[section.key]), listingsHost,
                    domainSuffix, progress, section.rows);
    }
    // Key order again before the rows get their indexes: a key listed second but found first on
    // the page still comes second.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.key < b.key; });

    AuctionCount count;
    for (Section& section : sections) {
        for (AuctionRow& row : section.rows) {
            // Read before grouping, as the commas would cut the number short: "1204" adds 1204 to
            // the total and then becomes "1,204".
            const long long n = LeadingWholeNumber(row.count);
            count.total += static_cast<double>(n);
            GroupThousands(row.count);
            row.record.rowIndex = static_cast<long>(count.rows.size());
            count.rows.push_back(std::move(row));
        }
    }
    // A second pass, because the shares need the finished total.
    for (AuctionRow& row : count.rows) {
        row.percentage = PercentageText(CountOfColumn(row.count), count.total);
    }
    return count;
}

void SortAuctionRows(std::vector<AuctionRow>& rows, int column, int direction) {
    if (column == 1) {
        std::vector<std::pair<long long, std::size_t>> order;
        order.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Each count is parsed once here instead of in every comparison; the index leads back
            // to its row.
            order.emplace_back(CountOfColumn(rows[i].count), i);
        }
        std::stable_sort(order.begin(), order.end(), [direction](const auto& a, const auto& b) {
            // Compares the numbers alone, not the indexes, so the stable sort keeps equal counts
            // in their old order.
            return direction == 0 ? a.first > b.first : a.first < b.first;
        });
        std::vector<AuctionRow> sorted;
        sorted.reserve(rows.size());
        for (const auto& entry : order) {
            sorted.push_back(std::move(rows[entry.second]));
        }
        rows = std::move(sorted);
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [column, direction](const auto& a, const auto& b) {
        std::string left = ColumnText(a, column);
        std::string right = ColumnText(b, column);
        ReplaceAll(left, ",", "");
        ReplaceAll(right, ",", "");
        // Swapping the operands keeps a strict ordering, which std::stable_sort requires; negating
        // the comparison would make equal rows compare as less.
        return direction == 0 ? left < right : right < left;
    });
}

void CAuctionsListData::DeleteAllRows() {
    std::lock_guard lock(mutex_);
    rows_.clear();
}

void CAuctionsListData::SetRows(std::vector<AuctionRow> rows) {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
}

void CAuctionsListData::SortRows(int column, int direction) {
    std::lock_guard lock(mutex_);
    // The rows and the column and direction that describe them change under one lock, so no reader
    // holding it sees them disagree.
    SortAuctionRows(rows_, column, direction);
    sortColumn_ = column;
    sortDirection_ = direction;
}

std::vector<AuctionRow> CAuctionsListData::Rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::size_t CAuctionsListData::RowCount() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

int CAuctionsListData::sortColumn() const {
    std::lock_guard lock(mutex_);
    return sortColumn_;
}

int CAuctionsListData::sortDirection() const {
    std::lock_guard lock(mutex_);
    return sortDirection_;
}

void CAuctionsListData::SetObserver(AuctionsListObserver* observer) {
    std::lock_guard lock(mutex_);
    observer_ = observer;
}

void CAuctionsListData::RowsReady() {
    // The pointer is taken under the lock but called without it: an observer that asks the list
    // for its rows locks the same non-recursive mutex and would otherwise deadlock.
    AuctionsListObserver* observer = nullptr;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer != nullptr) {
        observer->AuctionRowsReady(*this);
    }
}

CAuctionThread::CAuctionThread(AuctionCounterServices& services, SiteId site)
    : services_(services), site_(site) {}

CAuctionThread::~CAuctionThread() {
    // Waits here, while this class's members and overrides still exist for Run to use; in a base
    // destructor it would be too late.
    Wait();
}

void CAuctionThread::Run() {
    CListingsIndex& index = services_.ListingsIndex(site_);
    // The page text and keys are read after this wait, when the index has been built.
    index.Wait();
    const std::string page = index.pageText();
    if (list_ != nullptr) {
        list_->DeleteAllRows();
    }
    const CMarketplaceSite& site = services_.Site(site_);
    AuctionCount count =
        CountAuctions(page, index.categoryKeys(), site.listingsHost(), site.domainSuffix());
    if (list_ != nullptr) {
        list_->SetRows(std::move(count.rows));
    }
    // As a double, LLONG_MAX rounds up to 2^63, and converting a value that large back to long
    // long is undefined, hence the clamp below.
    const double most = static_cast<double>(LLONG_MAX);
    services_.SetTotal(site_,
                       count.total >= most ? LLONG_MAX : static_cast<long long>(count.total));
    if (list_ != nullptr) {
        // Column 1, direction 0 puts the largest count first; sorting comes before RowsReady so
        // that the observer finds the final order.
        list_->SortRows(1, 0);
        list_->RowsReady();
    }
}

void CAuctionThread::ReportFinished(LoadTicket load) {
    services_.LoaderFinished(load);
}

std::string_view CAuctionThread::WorkerName() const {
    return site_ == SiteId::USA ? "USA auctions counter" : "UK auctions counter";
}

} // namespace bidmoor
