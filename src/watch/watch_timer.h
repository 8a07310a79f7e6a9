#pragma once
// The item watch's timer: counts down on the status line every second and updates every watched
// item once a minute, for as long as the watch dialog exists.

#include "base/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bidmoor {

class Connection;
class WatchChangeSink;
class WatchList;
class WatchServices;

// "Time for next update: " and the seconds left.
std::string CountdownText(int secondsLeft);

class WatchTimer final : public WorkerThread {
public:
    // The countdown shows `steps` - 1 down to 0, one step per `tick`, then the update runs.
    explicit WatchTimer(std::chrono::milliseconds tick = std::chrono::seconds(1), int steps = 60);
    // Stops and waits: the thread must not outlive the members its work uses.
    ~WatchTimer() override;

    void SetList(WatchList* list) { list_ = list; }
    void SetServices(WatchServices* services) { services_ = services; }
    void SetConnection(Connection* connection) { connection_ = connection; }
    // Told of the changes each update makes; optional.
    void SetChangeSink(WatchChangeSink* changes) { changes_ = changes; }

    // Any thread: the dialog has gone. The thread ends at its next step and never starts another
    // update; an item page being read is not waited for.
    void Stop();
    bool Stopping() const;

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "item watch timer"; }

private:
    // Waits one tick; false once stopped.
    bool Tick();

    std::chrono::milliseconds tick_;
    int steps_;
    WatchList* list_ = nullptr;
    WatchServices* services_ = nullptr;
    Connection* connection_ = nullptr;
    WatchChangeSink* changes_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace bidmoor
