#include "base/gui/frame_batch.h"

#include "base/gui/gui_thread.h"

#include <QObject>
#include <QTimer>

namespace bidmoor {

// Shared with the calls on their way, which may outlive the batch.
struct FrameBatch::State {
    using Clock = std::chrono::steady_clock;

    QObject* context = nullptr;
    std::function<void()> flush; // GUI thread; null once the batch has gone
    Clock::time_point lastFlush;

    std::mutex mutex;
    bool requested = false; // a flush is on its way

    // GUI thread: runs the flush now, or once a frame has passed since the last one.
    static void Schedule(const std::shared_ptr<State>& state) {
        if (!state->flush) {
            return;
        }
        const auto due = state->lastFlush + kFrame;
        const auto now = Clock::now();
        if (now >= due) {
            Flush(*state);
            return;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
        QTimer::singleShot(wait, state->context, [state] { Flush(*state); });
    }

    static void Flush(State& state) {
        {
            // Cleared before the flush: whatever is set from here on brings another one.
            const std::lock_guard lock(state.mutex);
            state.requested = false;
        }
        if (state.flush) {
            state.lastFlush = Clock::now();
            state.flush();
        }
    }
};

FrameBatch::FrameBatch(QObject* context, std::function<void()> flush)
    : state_(std::make_shared<State>()) {
    state_->context = context;
    state_->flush = std::move(flush);
}

FrameBatch::~FrameBatch() {
    state_->flush = nullptr;
}

void FrameBatch::Request() {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->requested) {
            return;
        }
        state_->requested = true;
    }
    PostToGuiThread([state = state_] { State::Schedule(state); }, state_->context);
}

} // namespace bidmoor
