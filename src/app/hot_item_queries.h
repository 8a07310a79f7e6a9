#pragma once
// The main window's side of the hot item query: the reference to the current query, and the one
// entry point that starts a query, for the query dialog and the command line.

#include "base/main_window_services.h"
#include "base/messages.h"
#include "hotitems/hot_item_query.h"
#include "hotitems/hot_item_query_driver.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/settings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace bidmoor {

class HotItemQueries final : public QueryDriverOwner {
public:
    // Runs a call on the main window's thread and waits for it.
    using WindowThread = std::function<void(const std::function<void()>& call)>;

    // `services` and `results` must outlive every driver made here.
    HotItemQueries(QueryServices& services, HotItemsListData& results,
                   const NetworkSettings& network);

    // Where the completion message goes (null: nowhere).
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The desktop program runs the end of a query on the GUI thread, where queries start; unset,
    // the end runs on the driver's thread.
    void SetWindowThread(WindowThread windowThread) { windowThread_ = std::move(windowThread); }
    // The drivers' safety poll (tests shorten or lengthen it).
    void SetSafetyPoll(std::chrono::milliseconds poll) { safetyPoll_ = poll; }

    // Empties the results list, makes a new driver for `query` the current one, sets the query
    // state to running and the searched pages to 0, and starts the driver. The caller keeps the
    // driver until it has finished. The categories are names (or keys) of the query's site.
    std::unique_ptr<HotItemQueryDriver> Start(const HotItemQuery& query);

    // The number of the current query, 0 when none runs.
    long CurrentQuery() const { return current_.load(); }
    bool IsCurrentQuery(long query) const override;
    bool EndQuery(long query, const std::function<void()>& end) override;

private:
    QueryServices& services_;
    HotItemsListData& results_;
    NetworkSettings network_;
    Messages* messages_ = nullptr;
    WindowThread windowThread_;
    std::chrono::milliseconds safetyPoll_ = HotItemQueryDriver::kSafetyPoll;

    // Held while a query starts and while one ends, so that neither comes between the other.
    std::mutex mutex_;
    std::atomic<long> current_{0};
    long lastQuery_ = 0;
};

} // namespace bidmoor
