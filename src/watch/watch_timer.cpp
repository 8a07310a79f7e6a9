/*
 * Runs a repeating cycle as a chain of task steps: a countdown showing one number per tick, then
 * an update whose completion callback begins the next countdown. A countdown step that finds the
 * task stopping ends the chain.
 */
#include "watch/watch_timer.h"

#include "base/main_window_services.h"
#include "watch/watch_list.h"
#include "watch/watch_update.h"

#include <string>
#include <utility>

namespace bidmoor {

std::string CountdownText(int secondsLeft) {
    return "Time for next update: " + std::to_string(secondsLeft);
}

WatchTimer::WatchTimer(std::chrono::milliseconds tick, int steps) : tick_(tick), steps_(steps) {}

WatchTimer::~WatchTimer() {
    StopAndWait();
}

void WatchTimer::Run() {
    if (list_ == nullptr || services_ == nullptr || connection_ == nullptr) {
        return;
    }
    // With 60 steps the line shows 59 down to 0, and the update starts 60 ticks after the first
    // text; with 0 steps it starts at once.
    CountDown(steps_ - 1);
}

void WatchTimer::CountDown(int left) {
    if (Stopping()) {
        return;
    }
    if (left < 0) {
        Update();
        return;
    }
    services_->ShowWatchStatus(CountdownText(left));
    ThenAfter(tick_, [this, left] { CountDown(left - 1); });
}

void WatchTimer::Update() {
    WatchUpdateOptions options;
    options.services = services_;
    options.changes = changes_;
    StartWatchUpdate(
        *list_, services_->CurrentSite(), options, stopToken(),
        [this](const std::string& url, const FetchOptions& fetch, FetchDone done) {
            Fetch(*connection_, url, fetch, std::move(done));
        },
        // A step of its own, so that an update with nothing to fetch does not nest the next.
        [this](WatchUpdateOutcome) { Then([this] { CountDown(steps_ - 1); }); });
}

} // namespace bidmoor
