/*
 * Runs one hot item query on its own thread, from the wait for the listings indexes to the
 * completion message. Run turns the chosen categories into keys, builds and starts a worker for
 * each, and blocks in WaitForWorkers until they are done; End then sorts the rows and settles
 * whether the query completed, was stopped or was replaced by a newer one. Workers share the
 * results list through insertLock_ and report back through a counter guarded by finishedMutex_.
 * The setters belong before the thread's start, since Run reads their fields without a lock.
 */
#include "hotitems/hot_item_query_driver.h"

#include "pages/listings_index.h"

#include <algorithm>
#include <utility>

namespace bidmoor {

int DriverSortColumn(ResultsSort sort) {
    switch (sort) {
    case ResultsSort::None:
        break;
    case ResultsSort::DateEnded:
        return 0;
    case ResultsSort::ItemTitle:
        return 1;
    case ResultsSort::Price:
        return 2;
    case ResultsSort::Bids:
        return 3;
    }
    return -1;
}

std::vector<std::string> CategoryKeys(const std::vector<std::string>& categories,
                                      const std::vector<std::string>& indexNames,
                                      const std::vector<std::string>& indexKeys) {
    std::vector<std::string> keys;
    keys.reserve(categories.size());
    for (const std::string& category : categories) {
        // With index names {A, B} and index keys {10, 20}, the categories {B, 77} give {20, 77}.
        // Order and count stay those of the input, duplicates included.
        const auto found = std::find(indexNames.begin(), indexNames.end(), category);
        const auto at = static_cast<std::size_t>(found - indexNames.begin());
        keys.push_back(found != indexNames.end() && at < indexKeys.size() ? indexKeys[at]
                                                                          : category);
    }
    return keys;
}

HotItemQueryDriver::HotItemQueryDriver(std::chrono::milliseconds safetyPoll)
    : safetyPoll_(safetyPoll) {}

HotItemQueryDriver::~HotItemQueryDriver() {
    // The wait has to be in this destructor: the members that Run and the workers use are
    // destroyed right after it.
    Wait();
}

bool HotItemQueryDriver::QueryRuns() const {
    return services_ != nullptr && services_->QueryRunning() &&
           (owner_ == nullptr || owner_->IsCurrentQuery(query_));
}

std::unique_ptr<CategoryQuery> HotItemQueryDriver::MakeWorker(const std::string& key) {
    auto worker = std::make_unique<CategoryQuery>();
    worker->SetQuery(hotItemQuery_);
    worker->SetCategoryKey(key);
    worker->SetServices(services_);
    worker->SetResults(results_, &insertLock_);
    worker->SetNetwork(network_);
    // Both callbacks capture this driver, so the workers must end before it does; the destructor's
    // wait sees to that.
    worker->SetQueryRunning([this] { return QueryRuns(); });
    worker->SetOnFinished([this] {
        const std::lock_guard lock(finishedMutex_);
        ++workersFinished_;
        workerFinished_.notify_all();
    });
    return worker;
}

void HotItemQueryDriver::WaitForWorkers() {
    std::unique_lock lock(finishedMutex_);
    const auto allTold = [this] { return workersFinished_ >= workers_.size(); };
    while (!allTold()) {
        // wait_for releases the mutex while it waits, so workers can count themselves, and holds
        // it again for the flag check below. With no workers, 0 >= 0 holds at once and the loop is
        // not entered.
        if (workerFinished_.wait_for(lock, safetyPoll_, allTold)) {
            break;
        }
        // The safety poll: each worker's own finished flag.
        if (std::all_of(workers_.begin(), workers_.end(),
                        [](const auto& worker) { return worker->Finished(); })) {
            break;
        }
    }
}

void HotItemQueryDriver::Run() {
    if (services_ == nullptr || results_ == nullptr) {
        ending_.store(owner_ != nullptr && !owner_->IsCurrentQuery(query_) ? Ending::Superseded
                                                                           : Ending::Stopped);
        return;
    }
    // Taken before the waits below, so that the sort in End names the fill current at the start
    // and not one begun meanwhile.
    if (!fill_) {
        fill_ = results_->Fill();
    }
    services_->ListingsIndexOf(SiteId::UK).Wait();
    services_->ListingsIndexOf(SiteId::USA).Wait();

    {
        const ListingsIndex& index = services_->ListingsIndexOf(hotItemQuery_->site);
        const std::vector<std::string> keys =
            CategoryKeys(hotItemQuery_->categories, index.categoryNames(), index.categoryKeys());
        // Every worker is in the list before the first one starts, so that the count of the
        // finished ones is always compared with all of them.
        const std::lock_guard lock(finishedMutex_);
        for (const std::string& key : keys) {
            workers_.push_back(MakeWorker(key));
        }
    }
    for (const auto& worker : workers_) {
        worker->Start();
    }
    workersStarted_ = workers_.size();
    WaitForWorkers();
    End();
    // Every worker has finished; releasing one only waits for its thread to return.
    workers_.clear();
}

void HotItemQueryDriver::End() {
    const int column = DriverSortColumn(hotItemQuery_->sort);
    // Here on the driver's thread, and only while the list holds this query's rows: a newer
    // query has emptied it.
    if (column >= 0) {
        results_->SortFill(*fill_, column, hotItemQuery_->ascending);
    }
    bool announce = false;
    const auto end = [&] {
        // Only a query that was not stopped is announced; the stop has shown its own message.
        if (services_->QueryRunning()) {
            // Testing and clearing the flag inside EndQuery keeps a superseded query from clearing
            // the flag of the newer one, because end is not run for it.
            services_->SetQueryState(false);
            announce = true;
        }
    };
    bool current = true;
    if (owner_ != nullptr) {
        current = owner_->EndQuery(query_, end);
    } else {
        end();
    }
    if (!current) {
        ending_.store(Ending::Superseded);
        return;
    }
    // The message is shown outside EndQuery's single step, and ending_ changes only after Show has
    // returned.
    if (announce && messages_ != nullptr) {
        Message message;
        message.text = kSearchCompleteText;
        message.title = kSearchCompleteTitle;
        message.icon = MessageIcon::Information;
        messages_->Show(message);
    }
    ending_.store(announce ? Ending::Completed : Ending::Stopped);
}

} // namespace bidmoor
