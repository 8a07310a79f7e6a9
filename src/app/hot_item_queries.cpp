/*
 * Starts hot item queries and tracks which one is current. Start gives each driver the next number
 * and makes it current, so a replaced query, still carrying its old number, can no longer end the
 * new one.
 */
#include "app/hot_item_queries.h"

namespace bidmoor {

HotItemQueries::HotItemQueries(QueryServices& services, HotItemsListData& results,
                               const NetworkSettings& network)
    : services_(services), results_(results), network_(network) {}

std::unique_ptr<HotItemQueryDriver> HotItemQueries::Start(const HotItemQuery& query) {
    auto driver = std::make_unique<HotItemQueryDriver>(safetyPoll_);
    driver->SetQuery(query);
    driver->SetServices(&services_);
    driver->SetNetwork(network_);
    driver->SetMessages(messages_);
    {
        const std::lock_guard lock(mutex_);
        // Emptied under the lock, so that no ending query runs its end() between this and the
        // change of number.
        driver->SetResults(&results_, results_.Empty());
        driver->SetOwner(this, ++lastQuery_);
        current_.store(lastQuery_);
    }
    services_.SetQueryState(true);
    services_.ResetSearchedPages();
    driver->Start();
    return driver;
}

bool HotItemQueries::IsCurrentQuery(long query) const {
    // Zero marks the idle state, so without the first test a query numbered 0 would match it.
    return query != 0 && current_.load() == query;
}

bool HotItemQueries::EndQuery(long query, const std::function<void()>& end) {
    bool ran = false;
    const auto step = [&] {
        const std::lock_guard lock(mutex_);
        if (current_.load() != query) {
            return;
        }
        end();
        current_.store(0);
        ran = true;
    };
    // The step writes to locals by reference, so windowThread_ must finish it before returning.
    if (windowThread_) {
        windowThread_(step);
    } else {
        step();
    }
    return ran;
}

} // namespace bidmoor
