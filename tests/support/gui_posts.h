#pragma once
// Widget tests: tasks post what they show to the GUI thread and go on, so a test that has waited
// for a task's state waits for its posts too before it looks at the widgets.

#include "base/gui/frame_batch.h"
#include "base/gui/gui_thread.h"

#include <QtTest>

#include <memory>

namespace bidmoor::test {

// Serves the GUI thread's events until every call posted so far has run, then until the frame
// batches those calls asked for have shown their values. False when a call did not run in time.
inline bool SettleGuiThread() {
    for (int round = 0; round < 2; ++round) {
        const auto ran = std::make_shared<bool>(false);
        if (!PostToGuiThread([ran] { *ran = true; })) {
            return false;
        }
        if (!QTest::qWaitFor([&] { return *ran; }, 20000)) {
            return false;
        }
        QTest::qWait(static_cast<int>(2 * FrameBatch::kFrame.count()));
    }
    return true;
}

} // namespace bidmoor::test
