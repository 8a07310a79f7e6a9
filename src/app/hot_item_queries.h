#pragma once
// The main window's side of the hot item query: the reference to the current query, and the one
// entry point that starts a query, for the query dialog and the command line.

#include "base/main_window_services.h"
#include "base/messages.h"
#include "hotitems/hot_item_query.h"
#include "hotitems/hot_item_query_driver.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/settings.h"
#include "net/transfer_engine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace bidmoor {

class HotItemQueries final : public QueryDriverOwner {
public:
    // Hands a call to the main window's thread, where queries start, and returns at once.
    using WindowThread = std::function<void(std::function<void()> call)>;

    // `services` and `results` must outlive every driver made here.
    HotItemQueries(QueryServices& services, HotItemsListData& results,
                   const NetworkSettings& network);

    // Where the completion message goes (null: nowhere).
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The desktop program ends a query on the GUI thread, where queries start; unset, the end
    // runs on the pool, in the driver's last step. A call that comes after these queries have
    // gone does nothing.
    void SetWindowThread(WindowThread windowThread) { windowThread_ = std::move(windowThread); }
    // The engine of the queries' transfers (null: the program's).
    void SetEngine(TransferEngine* engine) { engine_ = engine; }

    // Empties the results list, stops the query before, makes a new driver for `query` the
    // current one, sets the query state to running and the searched pages to 0, and starts the
    // driver. The caller keeps the driver until it has finished. The categories are names (or
    // keys) of the query's site.
    std::unique_ptr<HotItemQueryDriver> Start(const HotItemQuery& query);
    // The running flag has been cleared: the current query's tasks stop at once.
    void StopCurrent();

    // The number of the current query, 0 when none runs.
    long CurrentQuery() const { return current_.load(); }
    bool IsCurrentQuery(long query) const override;
    void EndQuery(long query, std::function<void()> end,
                  std::function<void(bool ran)> then) override;

private:
    QueryServices& services_;
    HotItemsListData& results_;
    NetworkSettings network_;
    Messages* messages_ = nullptr;
    WindowThread windowThread_;
    TransferEngine* engine_ = nullptr;

    // Held while a query starts and while one ends, so that neither comes between the other.
    std::mutex mutex_;
    std::atomic<long> current_{0};
    long lastQuery_ = 0;
    // The stop of the current query; taken after mutex_ when both are held.
    std::mutex stopMutex_;
    std::stop_source currentStop_;
    // Ends that reach the window's thread after these queries have gone find it expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace bidmoor
