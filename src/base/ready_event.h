#pragma once
// An event that tasks wait on until another task has made something ready.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace bidmoor {

// A manual-reset event that is never reset: once set, every wait returns at once.
class ReadyEvent {
public:
    void Set();
    bool IsSet() const;
    void Wait() const;
    // False when the time ran out before the event was set.
    bool Wait(std::chrono::milliseconds timeout) const;
    // Runs `then` once the event is set: at once when it is, else on the thread that sets it.
    void WhenSet(std::function<void()> then);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace bidmoor
