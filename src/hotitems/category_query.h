#pragma once
// The worker of one category of a hot item query: the category's listing addresses in the site's
// listings index, the pages behind each up to the page depth, and every item that passes the
// query's keywords and criteria added to the results list.

#include "base/main_window_services.h"
#include "base/worker_thread.h"
#include "hotitems/hot_item_query.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/page_fetch.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bidmoor {

class CategoryQuery : public WorkerThread {
public:
    CategoryQuery() = default;
    ~CategoryQuery() override;

    // The query, shared by the driver and all its workers: its site, page depth and criteria.
    void SetQuery(std::shared_ptr<const HotItemQuery> query) { query_ = std::move(query); }
    // The key of the category in the site's listings index, or its name when it has none.
    void SetCategoryKey(std::string key) { categoryKey_ = std::move(key); }

    // The main window: listings index, site record, searched pages, query running.
    void SetServices(QueryServices* services) { services_ = services; }
    // The results list and the lock that the workers of a query share for adding to it.
    void SetResults(HotItemsResults* results, std::mutex* insertLock) {
        results_ = results;
        insertLock_ = insertLock;
    }
    // The limits of the worker's own connection.
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    // Whether this worker's query still runs; unset, the main window's query running flag.
    void SetQueryRunning(std::function<bool()> running) { queryRunning_ = std::move(running); }
    // Told once the worker has ended, however it ended (after the work, also when it threw).
    void SetOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    const std::vector<std::string>& listingAddresses() const { return addresses_; }
    long rowsAdded() const { return rowsAdded_; }

protected:
    void Run() override;
    void Finish() override;
    std::string_view WorkerName() const override { return "hot item query worker"; }

private:
    bool QueryRuns() const;
    void Add(ListingRow&& item);

    std::shared_ptr<const HotItemQuery> query_;
    std::string categoryKey_;
    QueryServices* services_ = nullptr;
    HotItemsResults* results_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    NetworkSettings network_;
    std::function<bool()> queryRunning_;
    std::function<void()> onFinished_;

    std::vector<std::string> addresses_;
    long rowsAdded_ = 0;
};

} // namespace bidmoor
