#pragma once
// The two counter threads of today's auctions: each counts its site's overview page into the
// site's auctions list.

#include "base/main_window_services.h"
#include "base/worker_thread.h"
#include "keywords/auctions_list_data.h"
#include "marketplace/marketplace_site.h"

#include <string_view>

namespace bidmoor {

// Counts one site: waits for the site's listings index, empties the list, scans every section,
// shows the total, sorts by count largest first and tells the main window it has finished.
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
    std::string_view WorkerName() const override;

private:
    AuctionCounterServices& services_;
    SiteId site_;
    AuctionsListData* list_ = nullptr;
};

} // namespace bidmoor
