#pragma once
// The driver of one hot item query: once both listings indexes are ready it starts one worker
// per chosen category, all at once, learns when the last one has finished, sorts the results
// list by the chosen order and tells the user that the search is complete.

#include "base/main_window_services.h"
#include "base/messages.h"
#include "base/worker_thread.h"
#include "hotitems/category_query.h"
#include "hotitems/hot_item_query.h"
#include "listings/hot_items_list_data.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    // step that the start of another query cannot come between; otherwise runs nothing. Returns
    // whether it ran.
    virtual bool EndQuery(long query, const std::function<void()>& end) = 0;
};

// The results list's column the finished list is sorted by: time left, item title, price or
// bids; -1 for none (insertion order kept).
int DriverSortColumn(ResultsSort sort);

// The keys the workers of `categories` use: a category that is one of the index's names (exactly)
// becomes the key at its place; any other text is its own key.
std::vector<std::string> CategoryKeys(const std::vector<std::string>& categories,
                                      const std::vector<std::string>& indexNames,
                                      const std::vector<std::string>& indexKeys);

class HotItemQueryDriver : public WorkerThread {
public:
    // How often the driver also looks at its workers' finished flags, besides being told by each.
    static constexpr std::chrono::milliseconds kSafetyPoll{15'000};

    explicit HotItemQueryDriver(std::chrono::milliseconds safetyPoll = kSafetyPoll);
    // Waits for the driver's thread and with it for every worker.
    ~HotItemQueryDriver() override;

    // The query, handed whole to every worker. Its categories become the index's keys once the
    // index is ready (CategoryKeys), one worker per category in order.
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
    // The limits of each worker's own connection.
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    // Where the completion message goes; null shows none.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The main window's reference and this driver's query number; without one the driver
    // counts as current throughout.
    void SetOwner(QueryDriverOwner* owner, long query) {
        owner_ = owner;
        query_ = query;
    }

    long query() const { return query_; }
    // Whether this driver's query still runs: the running flag is set and no newer query has
    // been started since. The workers stop at their next check once it is false.
    bool QueryRuns() const;

    enum class Ending {
        Running,    // not ended yet
        Completed,  // ran to its end: sorted, not running any more, announced
        Stopped,    // its query was stopped: sorted, nothing announced
        Superseded, // a newer query has been started: left alone
    };
    Ending ending() const { return ending_.load(); }
    // Workers started; valid once the driver has ended.
    std::size_t workersStarted() const { return workersStarted_; }

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "hot item query driver"; }

private:
    std::unique_ptr<CategoryQuery> MakeWorker(const std::string& key);
    void WaitForWorkers();
    void End();

    std::chrono::milliseconds safetyPoll_;
    std::shared_ptr<const HotItemQuery> hotItemQuery_ = std::make_shared<const HotItemQuery>();
    QueryServices* services_ = nullptr;
    HotItemsResults* results_ = nullptr;
    std::optional<std::uint64_t> fill_;
    NetworkSettings network_;
    Messages* messages_ = nullptr;
    QueryDriverOwner* owner_ = nullptr;
    long query_ = 0;

    // Shared by the workers, held while one of them adds a row.
    std::mutex insertLock_;
    std::mutex finishedMutex_;
    std::condition_variable workerFinished_;
    std::size_t workersFinished_ = 0;
    std::vector<std::unique_ptr<CategoryQuery>> workers_;
    std::size_t workersStarted_ = 0;
    std::atomic<Ending> ending_{Ending::Running};
};

} // namespace bidmoor
