/*
 * Shows the seconds left on the status line, updates the watched items when they run out, and
 * starts over until stopped. Run does both jobs itself and leaves through the stop flag, which
 * Stop sets under the mutex and Run reads through Stopping and Tick. A null list, services or
 * connection ends the thread before the first countdown.
 */
#include "watch/watch_timer_thread.h"

#include "base/main_window_services.h"
#include "watch/watch_list.h"
#include "watch/watch_update.h"

#include <string>

namespace bidmoor {

std::string CountdownText(int secondsLeft) {
    return "Time for next update: " + std::to_string(secondsLeft);
}

WatchTimerThread::WatchTimerThread(std::chrono::milliseconds tick, int steps)
    : tick_(tick), steps_(steps) {}

WatchTimerThread::~WatchTimerThread() {
    Stop();
    Wait();
}

void WatchTimerThread::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool WatchTimerThread::Stopping() const {
    const std::lock_guard lock(mutex_);
    return stop_;
}

bool WatchTimerThread::Tick() {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, tick_, [this] { return stop_; });
}

void WatchTimerThread::Run() {
    if (list_ == nullptr || services_ == nullptr || connection_ == nullptr) {
        return;
    }
    WatchUpdateOptions options;
    options.services = services_;
    options.changes = changes_;
    options.stop = [this] { return Stopping(); };
    for (;;) {
        // With 60 steps this shows 59 down to 0, and 0 also stays for a full tick.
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
