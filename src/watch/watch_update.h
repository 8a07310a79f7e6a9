#pragma once
// One update of the item watch: every watched item's page is fetched from the site selected when
// the update starts, all at once through the engine, read, and its result written into the row
// of that item. The rows are written in list order whatever order the pages come in.

#include "base/ready_event.h"
#include "base/task.h"
#include "net/connection.h"
#include "net/page_fetch.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>

namespace bidmoor {

class MarketplaceSite;
class WatchList;
class WatchChangeSink;
class WatchServices;

inline constexpr std::size_t kWatchPageBuffer = 6000;

// "Updating Item #" and the item number.
std::string UpdatingItemText(const std::string& itemNumber);

struct WatchUpdateOptions {
    // The status line and the rows' redisplay; null shows nothing.
    WatchServices* services = nullptr;
    // Told of each item whose price, bids or ended state the update changed; null tells no one.
    WatchChangeSink* changes = nullptr;
};

enum class WatchUpdateOutcome {
    Done,
    // Stopped before every row was written: nothing more was written after the stop.
    Stopped,
    // Another update was running: nothing was done.
    AlreadyUpdating,
};

// Fetches one item page; `done` is called exactly once, on any thread.
using WatchPageFetcher =
    std::function<void(const std::string& url, const FetchOptions& options, FetchDone done)>;

// Starts an update on `list` and returns at once. Every item's page is asked of `fetch` here; row
// i is written (its "Updating Item #" shown before, its redisplay and change told after) once its
// page and those of every row before it have come, so the status line, the writes and the
// changes keep the list's order. Once `stop` is requested nothing more is written. `ended` runs
// once, after the updating flag has been cleared: here when there is nothing to fetch, else on
// the thread of the last page to come. A row deleted meanwhile is skipped.
void StartWatchUpdate(WatchList& list, const MarketplaceSite& site,
                      const WatchUpdateOptions& options, std::stop_token stop,
                      const WatchPageFetcher& fetch, std::function<void(WatchUpdateOutcome)> ended);

// One update as a task of its own: the command line and the tests.
class WatchUpdateTask final : public Task {
public:
    // The site serves for the whole update; all of these must outlive the task.
    WatchUpdateTask(WatchList& list, const MarketplaceSite& site, Connection& connection,
                    WatchUpdateOptions options = {});
    ~WatchUpdateTask() override;

    // Set once the task has ended (Wait() then returns at once).
    const ReadyEvent& Ended() const { return ended_; }
    // Once ended.
    WatchUpdateOutcome Outcome() const { return outcome_.load(); }

protected:
    void Run() override;
    void Finish() override { ended_.Set(); }
    std::string_view TaskName() const override { return "item watch update"; }

private:
    WatchList& list_;
    const MarketplaceSite& site_;
    Connection& connection_;
    WatchUpdateOptions options_;
    std::atomic<WatchUpdateOutcome> outcome_{WatchUpdateOutcome::Stopped};
    ReadyEvent ended_;
};

// The update on the calling thread's behalf, which waits for its end: the command line's main
// thread and the tests only, never a task. `interrupted` is asked every 50 ms meanwhile; once it
// says so the update is stopped.
WatchUpdateOutcome UpdateAll(WatchList& list, const MarketplaceSite& site, Connection& connection,
                             const WatchUpdateOptions& options = {},
                             const std::function<bool()>& interrupted = {});

} // namespace bidmoor
