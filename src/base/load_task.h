#pragma once
// A task of a load (a loader, a counter, a listings page task): whatever its steps do, it reports
// to its load exactly once, on the way out.

#include "base/ready_event.h"
#include "base/task.h"

#include <functional>
#include <optional>
#include <stop_token>

namespace bidmoor {

class LoadTask : public Task {
public:
    void SetLoadTicket(LoadTicket load) { load_ = load; }
    LoadTicket loadTicket() const { return load_; }

protected:
    // Tells the load that this task has finished (after its last step, also when one threw).
    virtual void ReportFinished(LoadTicket load) = 0;

    // `step` runs as a step of this task once `event` is set, or at once when the task is stopped
    // before (the step sees Stopping()). Nothing waits meanwhile; once per task.
    void ThenWhenSet(ReadyEvent& event, std::function<void()> step);

private:
    void Finish() final { ReportFinished(load_); }

    LoadTicket load_ = 0;
    // Wakes a wait on an event when the task is stopped; goes with the task, which has ended.
    std::optional<std::stop_callback<std::function<void()>>> waitStop_;
};

} // namespace bidmoor
