#include "hotitems/hot_item_query_driver.h"

#include "pages/listings_index.h"

#include <algorithm>
#include <mutex>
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

HotItemQueryDriver::~HotItemQueryDriver() {
    StopAndWait();
    // The stop callbacks use the categories; they go first.
    onQueryStop_.reset();
    onStop_.reset();
    categories_.clear();
}

bool HotItemQueryDriver::QueryRuns() const {
    return services_ != nullptr && services_->QueryRunning() &&
           (owner_ == nullptr || owner_->IsCurrentQuery(query_));
}

std::unique_ptr<CategoryQuery> HotItemQueryDriver::MakeCategory(const std::string& key) {
    auto category = std::make_unique<CategoryQuery>();
    category->SetQuery(hotItemQuery_);
    category->SetCategoryKey(key);
    category->SetServices(services_);
    category->SetResults(results_, &insertLock_);
    category->SetNetwork(network_, engine_);
    category->SetQueryRunning([this] { return QueryRuns(); });
    category->SetOnFinished([this] { CategoryFinished(); });
    return category;
}

void HotItemQueryDriver::Run() {
    if (queryStop_.stop_possible()) {
        onQueryStop_.emplace(queryStop_, [this] { Stop(); });
    }
    onStop_.emplace(stopToken(), [this] { StopCategories(); });
    if (services_ == nullptr || results_ == nullptr) {
        ending_->store(owner_ != nullptr && !owner_->IsCurrentQuery(query_) ? Ending::Superseded
                                                                            : Ending::Stopped);
        return;
    }
    if (!fill_) {
        fill_ = results_->Fill();
    }
    // Both indexes must be ready; a stop ends the wait.
    ThenWhenSet({&services_->ListingsIndexOf(SiteId::UK).ready(),
                 &services_->ListingsIndexOf(SiteId::USA).ready()},
                [this] { StartCategories(); });
}

void HotItemQueryDriver::StartCategories() {
    {
        // Every category is in the list before the first one starts, so that the count of those
        // left is always that of all of them; a stop meanwhile finds them all.
        const std::lock_guard lock(categoriesMutex_);
        if (!Stopping()) {
            const ListingsIndex& index = services_->ListingsIndexOf(hotItemQuery_->site);
            for (const std::string& key : CategoryKeys(
                     hotItemQuery_->categories, index.categoryNames(), index.categoryKeys())) {
                categories_.push_back(MakeCategory(key));
            }
        }
    }
    workersStarted_ = categories_.size();
    if (categories_.empty()) {
        End();
        return;
    }
    categoriesLeft_.store(categories_.size());
    endStep_ = StepExecutor();
    for (const auto& category : categories_) {
        category->Start();
    }
}

void HotItemQueryDriver::StopCategories() {
    const std::lock_guard lock(categoriesMutex_);
    for (const auto& category : categories_) {
        category->Stop();
    }
}

void HotItemQueryDriver::CategoryFinished() {
    if (categoriesLeft_.fetch_sub(1) == 1) {
        endStep_([this] { End(); });
    }
}

void HotItemQueryDriver::End() {
    const int column = DriverSortColumn(hotItemQuery_->sort);
    // Here on the pool, and only while the list holds this query's rows: a newer query has
    // emptied it.
    if (column >= 0) {
        results_->SortFill(*fill_, column, hotItemQuery_->ascending);
    }
    // The rest may run on the GUI thread after the driver has gone: it holds only what outlives
    // the driver.
    QueryServices* services = services_;
    Messages* messages = messages_;
    std::shared_ptr<std::atomic<Ending>> ending = ending_;
    // Stopped with its running flag still set: its owner is going.
    const bool stopped = Stopping();
    auto announce = std::make_shared<bool>(false);
    auto end = [services, stopped, announce] {
        // Only a query that was not stopped is announced; the stop has shown its own message.
        if (services->QueryRunning()) {
            services->SetQueryState(false);
            *announce = !stopped;
        }
    };
    auto then = [messages, ending, announce](bool ran) {
        if (!ran) {
            ending->store(Ending::Superseded);
            return;
        }
        if (*announce && messages != nullptr) {
            Message message;
            message.text = kSearchCompleteText;
            message.title = kSearchCompleteTitle;
            message.icon = MessageIcon::Information;
            messages->Show(message);
        }
        ending->store(*announce ? Ending::Completed : Ending::Stopped);
    };
    if (owner_ != nullptr) {
        owner_->EndQuery(query_, std::move(end), std::move(then));
    } else {
        end();
        then(true);
    }
}

} // namespace bidmoor
