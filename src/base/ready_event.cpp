/*
 * One mutex guards the flag and the stored callbacks, so a callback is either queued before the
 * flag is set or run by its own caller, and none is missed.
 */
#include "base/ready_event.h"

#include <utility>

namespace bidmoor {

void ReadyEvent::Set() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        waiting.swap(waiting_);
    }
    changed_.notify_all();
    // Runs after the lock is released, so a callback may use this event again without deadlock.
    for (const auto& then : waiting) {
        then();
    }
}

void ReadyEvent::WhenSet(std::function<void()> then) {
    {
        std::lock_guard lock(mutex_);
        if (!set_) {
            waiting_.push_back(std::move(then));
            return;
        }
    }
    then();
}

bool ReadyEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void ReadyEvent::Wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

bool ReadyEvent::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

} // namespace bidmoor
