#pragma once
// The two counter tasks of today's auctions: each counts its site's overview page into the
// site's auctions list.

#include "base/load_task.h"
#include "base/main_window_services.h"
#include "keywords/auctions_list_data.h"
#include "marketplace/marketplace_site.h"
#include "pages/listings_index.h"

#include <string_view>

namespace bidmoor {

// Counts one site: once the site's listings index is ready (nothing waits meanwhile), empties the
// list, scans every section, shows the total, sorts by count largest first and tells the main
// window it has finished. Stopped before the index is ready, it counts nothing.
class AuctionsCounter : public LoadTask {
public:
    AuctionsCounter(AuctionCounterServices& services, SiteId site);
    ~AuctionsCounter() override;
    // Without a list the count still runs and shows its total.
    void SetAuctionsList(AuctionsListData& list) { list_ = &list; }
    SiteId site() const { return site_; }

protected:
    void Run() override;
    // Also when the count failed: the list keeps what it had.
    void ReportFinished(LoadTicket load) override;
    std::string_view TaskName() const override;

private:
    void Count(const ListingsIndex& index);

    AuctionCounterServices& services_;
    SiteId site_;
    AuctionsListData* list_ = nullptr;
};

} // namespace bidmoor
