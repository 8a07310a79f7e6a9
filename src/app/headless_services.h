#pragma once
// The main window's shared state and services without a window: the load protocol, the shared
// connection, the two listings indexes and the rows of the two auctions lists. The command line
// and the tests use it as it is; the desktop program adds its widgets on top.

#include "app/hot_item_queries.h"
#include "app/load_protocol.h"
#include "base/main_window_services.h"
#include "base/task.h"
#include "hotitems/hot_item_query.h"
#include "hotitems/hot_item_query_driver.h"
#include "keywords/auctions_counter.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/page_fetch.h"
#include "pages/listings_index.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// Every services interface of the workers and tool dialogs, over one shared state.
class HeadlessServices : public LoaderServices,
                         public ListingsPageServices,
                         public AuctionCounterServices,
                         public QueryServices,
                         public ToolServices {
public:
    // `view` may be null; it must outlive the services.
    HeadlessServices(const Settings& settings, std::string vendorBaseUrl,
                     MainWindowView* view = nullptr);
    // Stops the tasks it holds and waits for them.
    ~HeadlessServices() override;
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    void StepProgress() override;
    void LoaderFinished(LoadTicket load) override;
    void CountFinishedTask(LoadTicket load) override;
    void SetTotal(SiteId site, long long total) override;
    void ResetSearchedPages() override;
    void AddSearchedPage() override;
    bool QueryRunning() const override;
    void SetQueryState(bool running) override;
    // PageFetch on the shared connection: page text, 6000-byte buffer, partial text on failure.
    FetchResult FetchPage(std::string_view url) override;
    ListingsIndex& ListingsIndexOf(SiteId site) override;
    const std::string& VendorBaseUrl() const override { return vendorBaseUrl_; }
    const MarketplaceSite& Site(SiteId site) const override;

    const Settings& settings() const { return settings_; }
    LoadProtocol& Protocol() { return protocol_; }
    const LoadProtocol& Protocol() const { return protocol_; }
    Connection& SharedConnection() override { return connection_; }
    // The rows of each site's auctions list, written by its counter.
    AuctionsListData& AuctionsList(SiteId site);
    // The rows of the hot items results list, written by the query workers.
    HotItemsListData& HotItems() { return hotItems_; }
    // The reference to the current query, where the completion message goes, and how a query's
    // end reaches the main window's thread.
    HotItemQueries& Queries() { return queries_; }

    // Starts a hot item query (the "Start Query" of the query dialog, and the command line):
    // empties the results list, makes a new driver the current one, sets the query state to
    // running and the searched pages to 0, and starts the driver, which continues once both
    // listings indexes are ready. The categories are names of the query's site (or keys). Call it
    // on the main window's thread. The driver is held until these services go, which stop it and
    // wait for it; the reference stays valid until then, or until a refresh releases finished
    // workers.
    HotItemQueryDriver& StartHotItemQuery(const HotItemQuery& query);

    // Starts the two listings page tasks of `load`, UK first, then USA; once per run.
    void StartListingsPages(LoadTicket load);
    // A started task that uses these services; kept until they go, which stop it first.
    void Adopt(std::unique_ptr<Task> task);
    bool WorkersFinished() const;
    // Releases the tasks that have ended; running ones are neither waited for nor stopped.
    void ReleaseFinishedWorkers();
    // Stops every task held (their transfers are cancelled), ends the running query, and waits
    // for all of them. Call it before anything they use goes.
    void StopAndWaitWorkers();
    // Blocks until the current load has completed.
    void WaitForLoadComplete();
    bool WaitForLoadComplete(std::chrono::milliseconds timeout);

private:
    Settings settings_;
    std::string vendorBaseUrl_;
    MarketplaceSite usa_;
    MarketplaceSite uk_;
    Connection connection_;
    ListingsIndex usaIndex_;
    ListingsIndex ukIndex_;
    AuctionsListData usaAuctions_{SiteId::USA};
    AuctionsListData ukAuctions_{SiteId::UK};
    LoadProtocol protocol_;
    HotItemsListData hotItems_;
    HotItemQueries queries_;
    bool listingsStarted_ = false;
    // Declared last: stopped and waited for before what they use goes.
    std::vector<std::unique_ptr<Task>> tasks_;
};

} // namespace bidmoor
