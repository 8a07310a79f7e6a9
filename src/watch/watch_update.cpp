/*
 * Takes the list's item numbers, fetches and reads each item's page in turn, and writes the result
 * back into the list. BeginUpdate hands out the numbers and refuses a second update while one
 * runs; the scope object gives that claim back on return. Each write yields the row's former
 * status, from which the change to report is worked out.
 */
#include "watch/watch_update.h"

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"
#include "pages/watch_page.h"
#include "watch/watch_change.h"
#include "watch/watch_list.h"

namespace bidmoor {

namespace {

// Clears the updating flag however the update ends.
class UpdatingScope {
public:
    explicit UpdatingScope(WatchList& list) : list_(list) {}
    ~UpdatingScope() { list_.EndUpdate(); }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    WatchList& list_;
};

} // namespace

std::string UpdatingItemText(const std::string& itemNumber) {
    return "Updating Item #" + itemNumber;
}

WatchUpdateOutcome UpdateAll(WatchList& list, const MarketplaceSite& site, Connection& connection,
                             const WatchUpdateOptions& options) {
    const auto items = list.BeginUpdate();
    if (!items) {
        return WatchUpdateOutcome::AlreadyUpdating;
    }
    // Created only after BeginUpdate succeeded, so a refused call leaves the running update's flag
    // alone.
    const UpdatingScope updating(list);
    const std::string itemPageUrl = site.itemPageUrl();
    // An empty std::function throws when called, so it is tested first.
    const auto stopped = [&options] { return options.stop && options.stop(); };

    FetchOptions fetch;
    fetch.readBufferSize = kWatchPageBuffer;
    fetch.failurePolicy = FailurePolicy::ReturnPartial;
    fetch.stop = options.stop;

    for (const std::string& itemNumber : *items) {
        if (stopped()) {
            return WatchUpdateOutcome::Stopped;
        }
        if (options.services != nullptr) {
            options.services->ShowWatchStatus(UpdatingItemText(itemNumber));
        }
        const FetchResult page = PageFetch(connection, itemPageUrl + itemNumber, fetch);
        // Checked before the text is read, so an aborted page never overwrites the row's last
        // status.
        if (page.aborted) {
            return WatchUpdateOutcome::Stopped;
        }
        const WatchStatus status = ReadItemPage(page.text);
        const std::optional<WatchStatus> before = list.Write(itemNumber, status);
        if (!before) {
            continue;
        }
        // Redisplay follows each write, even one that changed nothing.
        if (options.services != nullptr) {
            options.services->WatchRowsChanged();
        }
        if (options.changes != nullptr) {
            if (const auto change = ChangeBetween(itemNumber, *before, status)) {
                options.changes->WatchItemChanged(*change);
            }
        }
    }
    return WatchUpdateOutcome::Done;
}

} // namespace bidmoor
