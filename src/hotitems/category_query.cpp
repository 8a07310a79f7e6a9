#include "hotitems/category_query.h"

#include "pages/listing_cuts.h"
#include "pages/listings_index.h"
#include "text/search.h"

#include <utility>

namespace bidmoor {

CategoryQuery::~CategoryQuery() {
    // The thread uses this object's members to its end.
    Wait();
}

bool CategoryQuery::QueryRuns() const {
    if (queryRunning_) {
        return queryRunning_();
    }
    return services_->QueryRunning();
}

void CategoryQuery::Run() {
    if (query_ == nullptr || services_ == nullptr || results_ == nullptr) {
        return;
    }
    const MarketplaceSite& site = services_->Site(query_->site);
    // The driver has waited for the index's ready event; it is not written afterwards.
    const ListingsIndex& index = services_->ListingsIndexOf(query_->site);
    addresses_ =
        ListingAddresses(index.pageText(), categoryKey_, site.listingsHost(), site.domainSuffix());

    const HotItemCriteria& criteria = query_->criteria;
    const KeywordFilter keywords(criteria.keywords);
    Connection connection(network_);
    ListingWalkHooks hooks;
    hooks.queryRunning = [this] { return QueryRuns(); };
    hooks.fetch = [&connection](const std::string& address) {
        // A page that fails gives what was read before the failure: its rows up to the break.
        return PageFetch(connection, address).text;
    };
    hooks.cut = [&site](std::string_view page) { return CutListingPage(site, page); };
    hooks.item = [&](ListingRow&& item) {
        if (KeepListing(item, criteria, keywords)) {
            Add(std::move(item));
        }
    };
    hooks.searchedPage = [this] { services_->AddSearchedPage(); };
    WalkListingAddresses(addresses_, query_->pageDepth, hooks);
}

void CategoryQuery::Add(ListingRow&& item) {
    HotItemRow row = MakeHotItemRow(std::move(item));
    std::unique_lock<std::mutex> lock;
    if (insertLock_ != nullptr) {
        lock = std::unique_lock(*insertLock_);
    }
    results_->InsertRow(rowsAdded_, std::move(row));
    ++rowsAdded_;
}

void CategoryQuery::Finish() {
    if (onFinished_) {
        onFinished_();
    }
}

} // namespace bidmoor
