#pragma once
// The main window services without a window: for bidmoor-cli and the tests. Everything the
// desktop program would show goes to an optional MainWindowView.

#include "app/load_protocol.h"
#include "app/main_window_services.h"
#include "keywords/auction_thread.h"
#include "keywords/listings_index.h"
#include "web/marketplace_site.h"
#include "web/page_fetch.h"
#include "web/settings.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace bidmoor {

class HeadlessServices : public MainWindowServices {
public:
    // `view` may be null; it must outlive the services.
    HeadlessServices(const Settings& settings, std::string vendorBaseUrl,
                     MainWindowView* view = nullptr);
    ~HeadlessServices() override;
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    void StepProgress() override;
    void LoaderFinished(LoadTicket load) override;
    void CountFinishedTask(LoadTicket load) override;
    void ClearBusyFlag() override;
    void SetTotal(SiteId site, long long total) override;
    void ResetSearchedPages() override;
    void AddSearchedPage() override;
    bool QueryRunning() const override;
    void SetQueryState(bool running) override;
    // PageFetch on the shared connection: page text, 6000-byte buffer, partial text on failure.
    FetchResult MainWindowPageFetch(std::string_view url) override;
    CListingsIndex& ListingsIndex(SiteId site) override;
    const std::string& VendorBaseUrl() const override { return vendorBaseUrl_; }
    const CMarketplaceSite& Site(SiteId site) const override;

    const Settings& settings() const { return settings_; }
    LoadProtocol& Protocol() { return protocol_; }
    const LoadProtocol& Protocol() const { return protocol_; }
    CAuctionsListData& AuctionsList(SiteId site);

    // Starts the two listings page workers of `load` (UK first, then USA), as at start-up. They
    // are kept until the services are destroyed.
    void StartListingsPages(LoadTicket load);
    // Blocks until the current load has completed.
    void WaitForLoadComplete();
    bool WaitForLoadComplete(std::chrono::milliseconds timeout);

private:
    Settings settings_;
    std::string vendorBaseUrl_;
    CMarketplaceSite usa_;
    CMarketplaceSite uk_;
    Connection connection_;
    CListingsIndex usaIndex_;
    CListingsIndex ukIndex_;
    CAuctionsListData usaAuctions_{SiteId::USA};
    CAuctionsListData ukAuctions_{SiteId::UK};
    LoadProtocol protocol_;
    // Declared last: destroyed (and waited for) before what they use.
    std::unique_ptr<CListingsPageThread> ukPage_;
    std::unique_ptr<CListingsPageThread> usaPage_;
};

} // namespace bidmoor
