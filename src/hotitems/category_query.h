#pragma once
// The work of one category of a hot item query: the category's listing addresses in the site's
// listings index, the pages behind each up to the page depth, and every item that passes the
// query's keywords and criteria added to the results list.
//
// Every address's first page is asked for at once, and each next page as soon as the page before
// it has been read, so that the engine has all the category's pages of a round in flight. The
// rows still go into the list in the order of a walk over one address after the other: those of
// an address wait until every address before it has ended.

#include "base/main_window_services.h"
#include "base/task.h"
#include "hotitems/hot_item_query.h"
#include "listings/hot_item_criteria.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/connection.h"
#include "pages/listing_cuts.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

class CategoryQuery : public Task {
public:
    CategoryQuery() = default;
    ~CategoryQuery() override;

    // The query, shared by the driver and all its categories: its site, page depth and criteria.
    void SetQuery(std::shared_ptr<const HotItemQuery> query) { query_ = std::move(query); }
    // The key of the category in the site's listings index, or its name when it has none.
    void SetCategoryKey(std::string key) { categoryKey_ = std::move(key); }

    // The main window: listings index, site record, searched pages, query running.
    void SetServices(QueryServices* services) { services_ = services; }
    // The results list and the lock that the categories of a query share for adding to it.
    void SetResults(HotItemsResults* results, std::mutex* insertLock) {
        results_ = results;
        insertLock_ = insertLock;
    }
    // The limits of the category's transfers, and the engine that runs them (null: the
    // program's).
    void SetNetwork(const NetworkSettings& network, TransferEngine* engine = nullptr) {
        connection_ = Connection(network, engine);
    }
    // Whether this category's query still runs; unset, the main window's query running flag.
    void SetQueryRunning(std::function<bool()> running) { queryRunning_ = std::move(running); }
    // Told once the category has ended, however it ended (after its last step, also when one
    // threw).
    void SetOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // Valid once the category has ended.
    const std::vector<std::string>& listingAddresses() const { return addresses_; }
    long rowsAdded() const { return rowsAdded_; }

protected:
    void Run() override;
    void Finish() override;
    std::string_view TaskName() const override { return "hot item query category"; }

private:
    // What one address's walk has read but not yet put into the list, in walk order.
    struct Pending {
        std::vector<HotItemRow> rows;
        // A page is searched once its rows (the first `rows` of them) are in the list.
        std::vector<std::size_t> searchedAfter;
    };
    struct Address {
        std::optional<ListingAddressWalk> walk;
        Pending pending;
        bool ended = false;
    };

    bool QueryRuns() const;
    void FetchPage(std::size_t address, const std::string& url);
    // A page of `address` has come: its rows are kept, and its next page is asked for.
    void Read(std::size_t address, const FetchResult& result);
    // Under mutex_: puts what the addresses up to the first one still walking have read into
    // the list, in their order; returns the pages searched with it.
    long PutInOrder();
    long Put(Pending& pending);

    std::shared_ptr<const HotItemQuery> query_;
    std::string categoryKey_;
    QueryServices* services_ = nullptr;
    HotItemsResults* results_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    Connection connection_;
    std::function<bool()> queryRunning_;
    std::function<void()> onFinished_;

    // Set in Run(), read by the steps after it.
    const MarketplaceSite* site_ = nullptr;
    std::optional<KeywordFilter> keywords_;
    std::vector<std::string> addresses_;

    std::mutex mutex_;
    // Under mutex_.
    std::vector<Address> walks_;
    std::size_t nextInOrder_ = 0;
    long rowsAdded_ = 0;
};

} // namespace bidmoor
