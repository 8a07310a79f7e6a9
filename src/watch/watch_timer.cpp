/*
 * Runs a countdown and a full update of the watched items in turn on one worker thread, so the two
 * never overlap. The stop flag, guarded by the mutex, ends both: setting it wakes a waiting
 * countdown, and the update polls it through a callback. The pointers are read without that lock,
 * so they must be set before the thread starts.
 */
#include "watch/watch_timer.h"

#include "base/main_window_services.h"
#include "watch/watch_list.h"
#include "watch/watch_update.h"

#include <string>

namespace bidmoor {

std::string CountdownText(int secondsLeft) {
    return "Time for next update: " + std::to_string(secondsLeft);
}

WatchTimer::WatchTimer(std::chrono::milliseconds tick, int steps) : tick_(tick), steps_(steps) {}

WatchTimer::~WatchTimer() {
    Stop();
    Wait();
}

void WatchTimer::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool WatchTimer::Stopping() const {
    const std::lock_guard lock(mutex_);
    return stop_;
}

bool WatchTimer::Tick() {
    std::unique_lock lock(mutex_);
    // The predicate is tested before waiting too, so a stop that came earlier ends the tick at
    // once.
    return !wake_.wait_for(lock, tick_, [this] { return stop_; });
}

void WatchTimer::Run() {
    if (list_ == nullptr || services_ == nullptr || connection_ == nullptr) {
        return;
    }
    WatchUpdateOptions options;
    options.services = services_;
    options.changes = changes_;
    options.stop = [this] { return Stopping(); };
    for (;;) {
        for (int left = steps_ - 1; left >= 0; --left) {
            if (Stopping()) {
                return;
            }
            services_->ShowWatchStatus(CountdownText(left));
            if (!Tick()) {
                return;
            }
        }
        if (Stopping()) {
            return;
        }
        // The update runs here, so the next countdown starts only once it has ended.
        UpdateAll(*list_, services_->CurrentSite(), *connection_, options);
    }
}

} // namespace bidmoor
