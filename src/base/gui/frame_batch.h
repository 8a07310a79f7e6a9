#pragma once
// Updates that tasks ask for at a high rate (progress, counters, new rows) reach the GUI thread at
// most once per frame: FrameBatch posts one call however many requests came since the last, and
// LatestValue keeps only the newest of a value until that call takes it.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QObject;

namespace bidmoor {

class FrameBatch {
public:
    static constexpr std::chrono::milliseconds kFrame{16};

    // GUI thread. `flush` runs on the GUI thread after one or more Request()s, at least kFrame
    // after the flush before it; never once this batch or `context` (an object of the GUI thread,
    // not null) has gone.
    FrameBatch(QObject* context, std::function<void()> flush);
    // GUI thread: a flush still due is dropped.
    ~FrameBatch();
    FrameBatch(const FrameBatch&) = delete;
    FrameBatch& operator=(const FrameBatch&) = delete;

    // Any thread; returns at once. Requests made while a flush runs bring one more flush.
    void Request();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A value written by any thread and read by the GUI thread's flush; a newer value replaces one
// not yet taken.
template <typename T> class LatestValue {
public:
    void Set(T value) {
        const std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // The value set since the last take, if any.
    std::optional<T> Take() {
        const std::lock_guard lock(mutex_);
        std::optional<T> taken = std::move(value_);
        value_.reset();
        return taken;
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

} // namespace bidmoor
