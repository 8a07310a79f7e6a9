/*
 * Starts hot item queries, each under a new number and stop source, and lets only the query whose
 * number is still current run its end step. Start replaces the current query, StopCurrent signals
 * it, and EndQuery closes it, on the window's thread if one is set.
 */
#include "app/hot_item_queries.h"

#include <utility>

namespace bidmoor {

HotItemQueries::HotItemQueries(QueryServices& services, HotItemsListData& results,
                               const NetworkSettings& network)
    : services_(services), results_(results), network_(network) {}

std::unique_ptr<HotItemQueryDriver> HotItemQueries::Start(const HotItemQuery& query) {
    auto driver = std::make_unique<HotItemQueryDriver>();
    driver->SetQuery(query);
    driver->SetServices(&services_);
    driver->SetNetwork(network_, engine_);
    driver->SetMessages(messages_);
    {
        const std::lock_guard lock(mutex_);
        driver->SetResults(&results_, results_.Empty());
        {
            const std::lock_guard stopLock(stopMutex_);
            // A stop source cannot be reset once stopped, so the new query gets a fresh one. Stop
            // callbacks run right here under stopMutex_ and must not call StopCurrent.
            currentStop_.request_stop();
            currentStop_ = std::stop_source();
            driver->SetOwner(this, ++lastQuery_, currentStop_.get_token());
        }
        current_.store(lastQuery_);
    }
    services_.SetQueryState(true);
    services_.ResetSearchedPages();
    driver->Start();
    return driver;
}

// Leaves mutex_ alone, so that an end step, which runs under mutex_, can clear the running flag
// without a deadlock.
void HotItemQueries::StopCurrent() {
    const std::lock_guard lock(stopMutex_);
    currentStop_.request_stop();
}

bool HotItemQueries::IsCurrentQuery(long query) const {
    return query != 0 && current_.load() == query;
}

void HotItemQueries::EndQuery(long query, std::function<void()> end,
                              std::function<void(bool ran)> then) {
    auto step = [this, query, end = std::move(end), then = std::move(then)] {
        bool ran = false;
        {
            const std::lock_guard lock(mutex_);
            // If query 2 has replaced query 1, the end of 1 is skipped and its `then` gets false.
            if (current_.load() == query) {
                end();
                current_.store(0);
                ran = true;
            }
        }
        // Called with mutex_ released, so it may start the next query.
        then(ran);
    };
    if (!windowThread_) {
        step();
        return;
    }
    // Run on the window's thread, where these queries also go, so the check cannot race with
    // their going.
    windowThread_([alive = std::weak_ptr<int>(alive_), step = std::move(step)] {
        if (alive.lock()) {
            step();
        }
    });
}

} // namespace bidmoor
