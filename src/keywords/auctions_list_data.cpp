/*
 * Holds one site's auction rows as a shared vector that is replaced as a whole and never edited in
 * place. Writers build a new vector and swap the pointer under the mutex, so rows a reader already
 * holds stay as they were. Once the rows and sort order are set, RowsReady hands the list to the
 * observer, which reads them back through the getters.
 */
#include "keywords/auctions_list_data.h"

#include "base/background_release.h"

#include <utility>

namespace bidmoor {

namespace {

SharedAuctionRows NoRows() {
    static const SharedAuctionRows none = std::make_shared<const std::vector<AuctionRow>>();
    return none;
}

} // namespace

AuctionsListData::AuctionsListData(SiteId site) : site_(site), rows_(NoRows()) {}

void AuctionsListData::DeleteAllRows() {
    SharedAuctionRows previous;
    {
        std::lock_guard lock(mutex_);
        // The lock covers only this exchange; the old rows are handed on for release after the
        // unlock.
        previous = std::exchange(rows_, NoRows());
    }
    ReleaseInBackground(std::move(previous));
}

void AuctionsListData::SetRows(std::vector<AuctionRow> rows) {
    auto shared = std::make_shared<const std::vector<AuctionRow>>(std::move(rows));
    std::lock_guard lock(mutex_);
    shared.swap(rows_); // the previous rows go outside the lock
}

void AuctionsListData::SetSortedRows(std::vector<AuctionRow> rows, int column, int direction) {
    auto shared = std::make_shared<const std::vector<AuctionRow>>(std::move(rows));
    std::lock_guard lock(mutex_);
    shared.swap(rows_);
    sortColumn_ = column;
    sortDirection_ = direction;
}

void AuctionsListData::SortRows(int column, int direction) {
    std::lock_guard lock(mutex_);
    // The shared vector is const and a view may still be showing it, so a copy is sorted and takes
    // its place.
    std::vector<AuctionRow> rows = *rows_;
    SortAuctionRows(rows, column, direction);
    rows_ = std::make_shared<const std::vector<AuctionRow>>(std::move(rows));
    sortColumn_ = column;
    sortDirection_ = direction;
}

SharedAuctionRows AuctionsListData::Rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::size_t AuctionsListData::RowCount() const {
    std::lock_guard lock(mutex_);
    return rows_->size();
}

int AuctionsListData::sortColumn() const {
    std::lock_guard lock(mutex_);
    return sortColumn_;
}

int AuctionsListData::sortDirection() const {
    std::lock_guard lock(mutex_);
    return sortDirection_;
}

void AuctionsListData::SetObserver(AuctionsListObserver* observer) {
    std::lock_guard lock(mutex_);
    observer_ = observer;
}

void AuctionsListData::RowsReady() {
    AuctionsListObserver* observer = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Copied here but called after the unlock: the getters an observer uses take this same
        // non-recursive mutex.
        observer = observer_;
    }
    if (observer != nullptr) {
        observer->AuctionRowsReady(*this);
    }
}

} // namespace bidmoor
