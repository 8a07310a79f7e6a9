#pragma once
// The rows of a site's auctions list, shared with the view that shows them.

#include "marketplace/marketplace_site.h"
#include "pages/auctions_count.h"

#include <memory>
#include <mutex>
#include <vector>

namespace bidmoor {

class AuctionsListData;

// The desktop list is told once per count, after the rows are complete and sorted.
class AuctionsListObserver {
public:
    virtual ~AuctionsListObserver() = default;
    virtual void AuctionRowsReady(const AuctionsListData& list) = 0;
};

// The rows of a list as one count left them: shared, never changed, so that a view shows them
// without a copy and whoever lets go of them last releases them.
using SharedAuctionRows = std::shared_ptr<const std::vector<AuctionRow>>;

// The rows of one site's auctions list. The counter is its only writer while it runs; readers
// share the rows.
class AuctionsListData {
public:
    explicit AuctionsListData(SiteId site);
    AuctionsListData(const AuctionsListData&) = delete;
    AuctionsListData& operator=(const AuctionsListData&) = delete;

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

} // namespace bidmoor
