#pragma once
// The item watch's timer: counts down on the status line every second and updates every watched
// item once a minute, for as long as the watch dialog exists. A task: the countdown's ticks are
// delayed steps, which a stop cuts short, and the update's pages are the task's fetches.

#include "base/task.h"

#include <chrono>
#include <string>

namespace bidmoor {

class Connection;
class WatchChangeSink;
class WatchList;
class WatchServices;

// "Time for next update: " and the seconds left.
std::string CountdownText(int secondsLeft);

class WatchTimer final : public Task {
public:
    // The countdown shows `steps` - 1 down to 0, one step per `tick`, then the update runs; the
    // next countdown starts once the update has ended.
    explicit WatchTimer(std::chrono::milliseconds tick = std::chrono::seconds(1), int steps = 60);
    // Stops and waits: the steps use the members.
    ~WatchTimer() override;

    // Before Start.
    void SetList(WatchList* list) { list_ = list; }
    void SetServices(WatchServices* services) { services_ = services; }
    void SetConnection(Connection* connection) { connection_ = connection; }
    // Told of the changes each update makes; optional.
    void SetChangeSink(WatchChangeSink* changes) { changes_ = changes; }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "item watch timer"; }

private:
    // Shows `left` and counts on after a tick; below 0 the update runs.
    void CountDown(int left);
    void Update();

    std::chrono::milliseconds tick_;
    int steps_;
    WatchList* list_ = nullptr;
    WatchServices* services_ = nullptr;
    Connection* connection_ = nullptr;
    WatchChangeSink* changes_ = nullptr;
};

} // namespace bidmoor
