#pragma once
// A task of a load (a loader, a counter, a listings page task): whatever its steps do, it reports
// to its load exactly once, on the way out.

#include "base/task.h"

namespace bidmoor {

class LoadTask : public Task {
public:
    void SetLoadTicket(LoadTicket load) { load_ = load; }
    LoadTicket loadTicket() const { return load_; }

protected:
    // Tells the load that this task has finished (after its last step, also when one threw).
    virtual void ReportFinished(LoadTicket load) = 0;

private:
    void Finish() final { ReportFinished(load_); }

    LoadTicket load_ = 0;
};

} // namespace bidmoor
