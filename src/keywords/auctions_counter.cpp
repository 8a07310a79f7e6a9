/*
 * Waits for a site's listings index, counts the auctions on its overview page and hands out the
 * result. Run queues Count behind the index; Count fills the optional list, passes on the total
 * and last announces the rows.
 */
#include "keywords/auctions_counter.h"

#include "pages/listings_index.h"

#include <exception>
#include <utility>

namespace bidmoor {

AuctionsCounter::AuctionsCounter(AuctionCounterServices& services, SiteId site)
    : services_(services), site_(site) {}

AuctionsCounter::~AuctionsCounter() {
    // The queued count uses this object's members, so it has to end before they are destroyed.
    StopAndWait();
}

void AuctionsCounter::Run() {
    ListingsIndex& index = services_.ListingsIndexOf(site_);
    ThenWhenSet({&index.ready()}, [this, &index] {
        if (!Stopping() && index.IsSet()) {
            Count(index);
        }
    });
}

void AuctionsCounter::Count(const ListingsIndex& index) {
    // Never written once its event is set: read in place.
    const std::string& page = index.pageText();
    if (list_ != nullptr) {
        list_->DeleteAllRows();
    }
    const MarketplaceSite& site = services_.Site(site_);
    const std::vector<std::string>& keys = index.categoryKeys();
    // The index found where its categories' links begin when it was built.
    const std::vector<Pos> found = index.categoryLinkStarts().size() == keys.size()
                                       ? std::vector<Pos>()
                                       : CategoryLinkStarts(page);
    // With 30 keys and 30 stored starts the page is not scanned again; with 29 starts it is. A
    // scan that finds nothing falls back to the stored starts.
    const std::vector<Pos>& linkStarts = found.empty() ? index.categoryLinkStarts() : found;
    AuctionCount count =
        CountAuctions(page, keys, linkStarts, site.listingsHost(), site.domainSuffix(),
                      list_ != nullptr ? AuctionOrder::LargestCountFirst : AuctionOrder::Key);
    if (list_ != nullptr) {
        // Column 1, direction 0 has to match the LargestCountFirst order requested above.
        list_->SetSortedRows(std::move(count.rows), 1, 0);
    }
    // As a double, LLONG_MAX rounds up to 2^63, so a total from there on would overflow the cast
    // and is capped instead.
    const double most = static_cast<double>(LLONG_MAX);
    services_.SetTotal(site_,
                       count.total >= most ? LLONG_MAX : static_cast<long long>(count.total));
    if (list_ != nullptr) {
        list_->RowsReady();
    }
}

void AuctionsCounter::ReportFinished(LoadTicket load) {
    services_.LoaderFinished(load);
}

std::string_view AuctionsCounter::TaskName() const {
    return site_ == SiteId::USA ? "USA auctions counter" : "UK auctions counter";
}

} // namespace bidmoor
