#pragma once
// The driver of one hot item query: once both listings indexes are ready it starts the work of
// every chosen category, all at once, learns when the last one has finished, sorts the results
// list by the chosen order and tells the user that the search is complete.

#include "base/main_window_services.h"
#include "base/messages.h"
#include "base/task.h"
#include "hotitems/category_query.h"
#include "hotitems/hot_item_query.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace bidmoor {

inline constexpr const char* kSearchCompleteText =
    "All data has been extracted from Ebay and is now ready for analysis";
inline constexpr const char* kSearchCompleteTitle = "Search Complete";

// The main window's reference to its current query. Each query started gets a new number.
class QueryDriverOwner {
public:
    virtual ~QueryDriverOwner() = default;
    // Whether `query` is still the main window's current query. Any thread.
    virtual bool IsCurrentQuery(long query) const = 0;
    // When `query` is still the current one, runs `end` and then clears the reference, as one
    // step that the start of another query cannot come between; otherwise runs nothing. Then,
    // outside that step, `then` is told whether it ran. Both may run later on the main window's
    // thread: the caller does not wait for them.
    virtual void EndQuery(long query, std::function<void()> end,
                          std::function<void(bool ran)> then) = 0;
};

// The results list's column the finished list is sorted by: time left, item title, price or
// bids; -1 for none (insertion order kept).
int DriverSortColumn(ResultsSort sort);

// The keys the categories of `categories` use: a category that is one of the index's names
// (exactly) becomes the key at its place; any other text is its own key.
std::vector<std::string> CategoryKeys(const std::vector<std::string>& categories,
                                      const std::vector<std::string>& indexNames,
                                      const std::vector<std::string>& indexKeys);

class HotItemQueryDriver : public Task {
public:
    HotItemQueryDriver() = default;
    // Stops the driver and its categories and waits for them.
    ~HotItemQueryDriver() override;

    // The query, handed whole to every category. Its categories become the index's keys once
    // the index is ready (CategoryKeys), one category's work per category in order.
    void SetQuery(HotItemQuery query) {
        hotItemQuery_ = std::make_shared<const HotItemQuery>(std::move(query));
    }

    void SetServices(QueryServices* services) { services_ = services; }
    // The results list, and the fill of it that holds this query's rows (unset: the fill current
    // when the driver starts).
    void SetResults(HotItemsResults* results, std::optional<std::uint64_t> fill = {}) {
        results_ = results;
        fill_ = fill;
    }
    // The limits of the categories' transfers, and the engine that runs them (null: the
    // program's).
    void SetNetwork(const NetworkSettings& network, TransferEngine* engine = nullptr) {
        network_ = network;
        engine_ = engine;
    }
    // Where the completion message goes; null shows none. It must outlive the end of the query,
    // which may come after the driver has gone.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The main window's reference and this driver's query number; without one the driver
    // counts as current throughout. `stop` is the stop of the query (the stop command, a newer
    // query): it stops the driver and its categories at once.
    void SetOwner(QueryDriverOwner* owner, long query, std::stop_token stop = {}) {
        owner_ = owner;
        query_ = query;
        queryStop_ = std::move(stop);
    }

    long query() const { return query_; }
    // Whether this driver's query still runs: the running flag is set and no newer query has
    // been started since. The categories stop at their next check once it is false.
    bool QueryRuns() const;

    enum class Ending {
        Running,    // not ended yet
        Completed,  // ran to its end: sorted, not running any more, announced
        Stopped,    // its query was stopped: sorted, nothing announced
        Superseded, // a newer query has been started: left alone
    };
    // Set by the end of the query, which in the desktop program comes on the GUI thread, after
    // the driver itself has ended.
    Ending ending() const { return ending_->load(); }
    // Categories started; valid once the driver has ended.
    std::size_t workersStarted() const { return workersStarted_; }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "hot item query driver"; }

private:
    std::unique_ptr<CategoryQuery> MakeCategory(const std::string& key);
    // Once both indexes are ready, or the driver has been stopped before.
    void StartCategories();
    void StopCategories();
    void CategoryFinished();
    void End();

    std::shared_ptr<const HotItemQuery> hotItemQuery_ = std::make_shared<const HotItemQuery>();
    QueryServices* services_ = nullptr;
    HotItemsResults* results_ = nullptr;
    std::optional<std::uint64_t> fill_;
    NetworkSettings network_;
    TransferEngine* engine_ = nullptr;
    Messages* messages_ = nullptr;
    QueryDriverOwner* owner_ = nullptr;
    long query_ = 0;
    std::stop_token queryStop_;

    // Shared by the categories, held while one of them adds rows.
    std::mutex insertLock_;
    // Held while the categories are made and while they are stopped.
    std::mutex categoriesMutex_;
    std::vector<std::unique_ptr<CategoryQuery>> categories_;
    std::atomic<std::size_t> categoriesLeft_{0};
    // The step the last category to finish hands End() to.
    Executor endStep_;
    std::size_t workersStarted_ = 0;
    std::shared_ptr<std::atomic<Ending>> ending_ =
        std::make_shared<std::atomic<Ending>>(Ending::Running);

    // Made in Run(), gone before the categories.
    std::optional<std::stop_callback<std::function<void()>>> onQueryStop_;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

} // namespace bidmoor
