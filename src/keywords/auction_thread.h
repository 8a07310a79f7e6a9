#pragma once
// Today's auctions: the per-category item counts of a site's overview page, their shares of the
// site's total, the rows of the site's auctions list and the two counter threads.

#include "base/main_window_services.h"
#include "base/worker_thread.h"
#include "marketplace/marketplace_site.h"
#include "text/pos.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

struct CAuctionRecord {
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
    CAuctionRecord record;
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

class CAuctionsListData;

// The desktop list is told once per count, after the rows are complete and sorted.
class AuctionsListObserver {
public:
    virtual ~AuctionsListObserver() = default;
    virtual void AuctionRowsReady(const CAuctionsListData& list) = 0;
};

// The rows of a list as one count left them: shared, never changed, so that a view shows them
// without a copy and whoever lets go of them last releases them.
using SharedAuctionRows = std::shared_ptr<const std::vector<AuctionRow>>;

// The rows of one site's auctions list. The counter is its only writer while it runs; readers
// share the rows.
class CAuctionsListData {
public:
    explicit CAuctionsListData(SiteId site);
    CAuctionsListData(const CAuctionsListData&) = delete;
    CAuctionsListData& operator=(const CAuctionsListData&) = delete;

    SiteId site() const { return site_; }
    // Lets go of every row with its record; they are freed on the release thread, so that
    // emptying on the GUI thread frees nothing there.
    void DeleteAllRows();
    void SetRows(std::vector<AuctionRow> rows);
    // Rows already in the order of SortRows(column, direction).
    void SetSortedRows(std::vector<AuctionRow> rows, int column, int direction);
    void SortRows(int column, int direction);
    // Never null.
    SharedAuctionRows Rows() const;
    std::size_t RowCount() const;
    int sortColumn() const;
    int sortDirection() const;

    // `observer` may be null; it must outlive the list or be removed first.
    void SetObserver(AuctionsListObserver* observer);
    // Tells the observer, outside any lock, that the rows are ready.
    void RowsReady();

private:
    SiteId site_;
    mutable std::mutex mutex_;
    SharedAuctionRows rows_;
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    AuctionsListObserver* observer_ = nullptr;
};

// Counts one site: waits for the site's listings index, empties the list, scans every section,
// shows the total, sorts by count largest first and tells the main window it has finished.
class CAuctionThread : public LoadTask {
public:
    CAuctionThread(AuctionCounterServices& services, SiteId site);
    ~CAuctionThread() override;
    // Without a list the count still runs and shows its total.
    void SetAuctionsList(CAuctionsListData& list) { list_ = &list; }
    SiteId site() const { return site_; }

protected:
    void Run() override;
    // Also when the count failed: the list keeps what it had.
    void ReportFinished(LoadTicket load) override;
    std::string_view WorkerName() const override;

private:
    AuctionCounterServices& services_;
    SiteId site_;
    CAuctionsListData* list_ = nullptr;
};

class CAuctionThreadUK : public CAuctionThread {
public:
    explicit CAuctionThreadUK(AuctionCounterServices& services)
        : CAuctionThread(services, SiteId::UK) {}
};

class CAuctionThreadUSA : public CAuctionThread {
public:
    explicit CAuctionThreadUSA(AuctionCounterServices& services)
        : CAuctionThread(services, SiteId::USA) {}
};

} // namespace bidmoor
