/*
 * Fetches the pages of a list's watched items together and writes the results in row order.
 * StartWatchUpdate claims the list with BeginUpdate and hands the items to a RunningUpdate, which
 * after that call only the fetches' completions keep alive. Each completion reads its page and
 * passes the result to Came, where the rows whose turn has come are written. Once the last page is
 * in, EndUpdate releases the list and `ended` gets the outcome.
 */
#include "watch/watch_update.h"

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"
#include "pages/watch_page.h"
#include "watch/watch_change.h"
#include "watch/watch_list.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace bidmoor {

namespace {

// What came of one item's page.
struct ItemResult {
    // When set, `status` keeps its default and Write refuses the row.
    bool aborted = false;
    WatchStatus status;
};

// One running update: holds the pages that came before the rows above them were written, and
// writes each row in turn. Shared by the fetches' completions; the last to go clears the updating
// flag if the update never came to its end.
class RunningUpdate : public std::enable_shared_from_this<RunningUpdate> {
public:
    RunningUpdate(WatchList& list, std::vector<std::string> items,
                  const WatchUpdateOptions& options, std::stop_token stop,
                  std::function<void(WatchUpdateOutcome)> ended)
        : list_(list), items_(std::move(items)), options_(options), stop_(std::move(stop)),
          ended_(std::move(ended)), results_(items_.size()) {}
    ~RunningUpdate() {
        // Still false if a completion was dropped uncalled. After a normal end, a second EndUpdate
        // here could clear the flag of an update begun since.
        if (!endedCalled_) {
            list_.EndUpdate();
        }
    }
    RunningUpdate(const RunningUpdate&) = delete;
    RunningUpdate& operator=(const RunningUpdate&) = delete;

    // Needs at least one item, since row 0 is shown first, and a shared_ptr owner for
    // shared_from_this. The status line comes before the fetches because a completion may run
    // inside `fetch` and already move it on to row 1.
    void Fetch(const std::string& itemPageUrl, const WatchPageFetcher& fetch) {
        ShowUpdating(0);
        FetchOptions options;
        options.readBufferSize = kWatchPageBuffer;
        options.failurePolicy = FailurePolicy::ReturnPartial;
        options.stopToken = stop_;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            fetch(itemPageUrl + items_[i], options,
                  [self = shared_from_this(), i](FetchResult page) {
                      ItemResult result;
                      result.aborted = page.aborted;
                      if (!page.aborted) {
                          // Read before Came takes the lock, so pages can be read side by side.
                          result.status = ReadItemPage(page.text);
                      }
                      self->Came(i, std::move(result));
                  });
        }
    }

private:
    void ShowUpdating(std::size_t row) const {
        if (options_.services != nullptr) {
            options_.services->ShowWatchStatus(UpdatingItemText(items_[row]));
        }
    }

    // Writes row `row`; false once the update has stopped, which writes nothing more.
    bool Write(std::size_t row, const ItemResult& result) const {
        if (result.aborted || stop_.stop_requested()) {
            return false;
        }
        const std::string& itemNumber = items_[row];
        // A row that is gone gives no earlier status: nothing is told, but the update goes on.
        if (const std::optional<WatchStatus> before = list_.Write(itemNumber, result.status)) {
            if (options_.services != nullptr) {
                options_.services->WatchRowsChanged();
            }
            if (options_.changes != nullptr) {
                if (const auto change = ChangeBetween(itemNumber, *before, result.status)) {
                    options_.changes->WatchItemChanged(*change);
                }
            }
        }
        // After the last row the stop is not asked again, so a stop during that write still ends
        // as Done.
        if (row + 1 < items_.size()) {
            if (stop_.stop_requested()) {
                return false;
            }
            ShowUpdating(row + 1);
        }
        return true;
    }

    // Any thread. One thread at a time writes (unlocked, so that the others only leave their
    // page); whoever sees the last page come with no one writing ends the update.
    void Came(std::size_t row, ItemResult result) {
        std::unique_lock lock(mutex_);
        results_[row] = std::move(result);
        // Counted before the check below: the writing thread locks again after its row and then
        // finds both this page and the new count.
        ++came_;
        if (writing_) {
            return;
        }
        writing_ = true;
        // If the pages of three rows come in the order 2, 0, 1, page 2 is only kept, page 0 writes
        // row 0, and page 1 writes rows 1 and 2.
        while (!stopped_ && next_ < items_.size() && results_[next_]) {
            const std::size_t at = next_;
            const ItemResult taken = std::move(*results_[at]);
            results_[at].reset();
            lock.unlock();
            const bool goOn = Write(at, taken);
            lock.lock();
            // Moves on even when the row was refused, so the outcome needs stopped_ too: a single
            // aborted item leaves next_ at 1 of 1, yet the update is Stopped.
            ++next_;
            stopped_ = !goOn;
        }
        writing_ = false;
        if (came_ < items_.size() || endedCalled_) {
            return;
        }
        endedCalled_ = true;
        const WatchUpdateOutcome outcome = next_ == items_.size() && !stopped_
                                               ? WatchUpdateOutcome::Done
                                               : WatchUpdateOutcome::Stopped;
        // No outside code runs under mutex_, and the flag is cleared first so that ended_ may
        // start another update on the list.
        lock.unlock();
        list_.EndUpdate();
        ended_(outcome);
    }

    WatchList& list_;
    // Declared before results_, whose size is taken from it; constant, so it is read without the
    // lock.
    const std::vector<std::string> items_;
    const WatchUpdateOptions options_;
    const std::stop_token stop_;
    const std::function<void(WatchUpdateOutcome)> ended_;

    std::mutex mutex_;
    // The pages come but not yet written, by row.
    std::vector<std::optional<ItemResult>> results_;
    std::size_t came_ = 0;
    // The first row not yet written.
    std::size_t next_ = 0;
    bool writing_ = false;
    bool stopped_ = false;
    bool endedCalled_ = false;
};

} // namespace

std::string UpdatingItemText(const std::string& itemNumber) {
    return "Updating Item #" + itemNumber;
}

void StartWatchUpdate(WatchList& list, const MarketplaceSite& site,
                      const WatchUpdateOptions& options, std::stop_token stop,
                      const WatchPageFetcher& fetch,
                      std::function<void(WatchUpdateOutcome)> ended) {
    std::optional<std::vector<std::string>> items = list.BeginUpdate();
    // The flag belongs to the other update here, so EndUpdate must not be called.
    if (!items) {
        ended(WatchUpdateOutcome::AlreadyUpdating);
        return;
    }
    if (items->empty() || stop.stop_requested()) {
        list.EndUpdate();
        // An empty list is Done even if a stop was requested.
        ended(items->empty() ? WatchUpdateOutcome::Done : WatchUpdateOutcome::Stopped);
        return;
    }
    const auto update = std::make_shared<RunningUpdate>(list, std::move(*items), options,
                                                        std::move(stop), std::move(ended));
    update->Fetch(site.itemPageUrl(), fetch);
}

WatchUpdateTask::WatchUpdateTask(WatchList& list, const MarketplaceSite& site,
                                 Connection& connection, WatchUpdateOptions options)
    : list_(list), site_(site), connection_(connection), options_(options) {}

WatchUpdateTask::~WatchUpdateTask() {
    // The callbacks made in Run use this object's members, so the task must have ended before they
    // go.
    StopAndWait();
}

void WatchUpdateTask::Run() {
    StartWatchUpdate(
        list_, site_, options_, stopToken(),
        [this](const std::string& url, const FetchOptions& options, FetchDone done) {
            Fetch(connection_, url, options, std::move(done));
        },
        [this](WatchUpdateOutcome outcome) { outcome_.store(outcome); });
}

WatchUpdateOutcome UpdateAll(WatchList& list, const MarketplaceSite& site, Connection& connection,
                             const WatchUpdateOptions& options,
                             const std::function<bool()>& interrupted) {
    WatchUpdateTask update(list, site, connection, options);
    update.Start();
    if (interrupted) {
        // An interruption does not leave the loop: it runs until the task has ended, and Stop may
        // be called again on the way.
        while (!update.Ended().Wait(std::chrono::milliseconds(50))) {
            if (interrupted()) {
                update.Stop();
            }
        }
    }
    update.Wait();
    return update.Outcome();
}

} // namespace bidmoor
