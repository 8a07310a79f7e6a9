#include "base/load_task.h"

#include <atomic>
#include <memory>
#include <utility>

namespace bidmoor {

void LoadTask::ThenWhenSet(ReadyEvent& event, std::function<void()> step) {
    // The event's setting and the stop race for the one step; the loser finds it taken. The event
    // may keep its share past the task's end: it holds no reference to the task by then.
    struct Claim {
        std::atomic<bool> taken{false};
        Executor executor;
        std::function<void()> step;
    };
    auto claim = std::make_shared<Claim>();
    claim->executor = StepExecutor();
    claim->step = std::move(step);
    const auto fire = [claim] {
        if (!claim->taken.exchange(true)) {
            Executor executor = std::move(claim->executor);
            executor(std::move(claim->step));
        }
    };
    waitStop_.emplace(stopToken(), fire);
    event.WhenSet(fire);
}

} // namespace bidmoor
