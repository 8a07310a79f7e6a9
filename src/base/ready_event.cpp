/*
 * Guards a one-way flag with a mutex and wakes its waiters through a condition variable.
 */
#include "base/ready_event.h"

namespace bidmoor {

void ReadyEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

bool ReadyEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void ReadyEvent::Wait() const {
    std::unique_lock lock(mutex_);
    // The flag is tested before sleeping, so an earlier Set is not missed.
    changed_.wait(lock, [this] { return set_; });
}

bool ReadyEvent::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

} // namespace bidmoor
