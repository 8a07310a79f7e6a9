#include "keywords/auction_thread.h"

#include "keywords/listings_index.h"
#include "web/text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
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

void ScanSection(std::string_view page, const std::string& key, std::string_view listingsHost,
                 std::string_view domainSuffix, AuctionCount& count) {
    // An empty key would "occur" at the top of every page.
    if (key.empty()) {
        return;
    }
    Pos q = Find(page, listingsHost, Find(page, key));
    while (q >= 0) {
        const Pos d = Find(page, domainSuffix, q);
        if (d < 0) {
            return;
        }
        const Pos s = FindLastBefore(page, kTagOpen, d);
        if (s < 0 || s >= d) {
            return;
        }
        const Pos e = Find(page, kTagClose, s);
        if (e < 0) {
            return;
        }
        std::string address = Substring(page, s + kLinkTagLength, e - 1);
        if (address.find(kListingPage) == std::string::npos) {
            return;
        }
        const Pos t = Find(page, kLinkEnd, e);
        const Pos u = Find(page, kCountOpen, t);
        const Pos v = Find(page, kCountClose, u);
        // An incomplete row, or one that would not move the scan forward, ends the section.
        if (t < 0 || u < 0 || v < 0 || v <= q) {
            return;
        }
        const std::string countText = Substring(page, u + 3, v);
        count.total += static_cast<double>(LeadingWholeNumber(countText));
        AuctionRow row;
        row.name = CleanedText(Substring(page, e + 1, t));
        row.count = GroupedThousands(countText);
        row.record.categoryKey = key;
        row.record.rowIndex = static_cast<long>(count.rows.size());
        row.record.address = std::move(address);
        count.rows.push_back(std::move(row));
        q = v;
    }
}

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
        if (value > (LLONG_MAX - digit) / 10) {
            return LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string PercentageText(long long count, double total) {
    const double share = total > 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", share);
    return text;
}

AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           std::string_view listingsHost, std::string_view domainSuffix) {
    AuctionCount count;
    for (const std::string& key : keys) {
        ScanSection(page, key, listingsHost, domainSuffix, count);
    }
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
            order.emplace_back(CountOfColumn(rows[i].count), i);
        }
        std::stable_sort(order.begin(), order.end(), [direction](const auto& a, const auto& b) {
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
    Wait();
}

void CAuctionThread::Run() {
    CListingsIndex& index = services_.ListingsIndex(site_);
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
    const double most = static_cast<double>(LLONG_MAX);
    services_.SetTotal(site_,
                       count.total >= most ? LLONG_MAX : static_cast<long long>(count.total));
    if (list_ != nullptr) {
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
