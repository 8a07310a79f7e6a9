#include "base/gui/gui_thread.h"

#include "base/worker_wait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace bidmoor {

namespace {

// One call handed to the GUI thread; it lives on the waiting worker's stack.
struct PendingCall {
    const std::function<void()>* call = nullptr;
    QPointer<QObject> context;
    bool hasContext = false;
    bool ended = false;
    bool ran = false;
};

// Runs the pending calls on the GUI thread when woken there.
class PendingCallRunner final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void RunPendingCalls();
};

// The application's side of the hand-over. The calls themselves and their answers pass through
// `mutex` rather than through Qt's event queue, which only carries a wake-up: so every write a
// worker made before its call happens before the call, and the call's writes before the worker
// goes on, in a way that the thread checkers can see.
struct GuiThread {
    std::mutex mutex;
    std::condition_variable ended;
    // Made by the application's constructor and deleted first thing in its destructor: null
    // while no application object exists.
    PendingCallRunner* runner = nullptr;
    std::thread::id thread;
    std::deque<PendingCall*> pending;
};

GuiThread& Gui() {
    static auto* gui = new GuiThread; // never destroyed: workers may still call in at exit
    return *gui;
}

void End(GuiThread& gui, PendingCall& call, bool ran) {
    call.ended = true;
    call.ran = ran;
    gui.ended.notify_all();
}

void PendingCallRunner::RunPendingCalls() {
    GuiThread& gui = Gui();
    std::unique_lock lock(gui.mutex);
    // One at a time and unlocked while it runs: a call may open a modal box whose event loop
    // runs the next ones.
    while (!gui.pending.empty()) {
        PendingCall& call = *gui.pending.front();
        gui.pending.pop_front();
        if (call.hasContext && call.context.isNull()) {
            End(gui, call, false);
            continue;
        }
        lock.unlock();
        (*call.call)();
        lock.lock();
        End(gui, call, true);
    }
}

// Post routines run once, first thing in the application's destructor, on its thread.
void ApplicationGoing() {
    GuiThread& gui = Gui();
    PendingCallRunner* runner = nullptr;
    {
        const std::lock_guard lock(gui.mutex);
        runner = gui.runner;
        gui.runner = nullptr;
        gui.thread = {};
        for (PendingCall* call : gui.pending) {
            End(gui, *call, false);
        }
        gui.pending.clear();
    }
    delete runner;
}

// Pre routines run in every application object's constructor, on its thread.
void ApplicationMade() {
    GuiThread& gui = Gui();
    {
        const std::lock_guard lock(gui.mutex);
        gui.runner = new PendingCallRunner;
        gui.thread = std::this_thread::get_id();
    }
    qAddPostRoutine(ApplicationGoing);
}

Q_COREAPP_STARTUP_FUNCTION(ApplicationMade)

} // namespace

bool OnGuiThread() {
    GuiThread& gui = Gui();
    const std::lock_guard lock(gui.mutex);
    return gui.runner != nullptr && gui.thread == std::this_thread::get_id();
}

int PendingGuiCalls() {
    GuiThread& gui = Gui();
    const std::lock_guard lock(gui.mutex);
    return static_cast<int>(gui.pending.size());
}

void RunWaitingGuiCalls() {
    PendingCallRunner* runner = nullptr;
    {
        GuiThread& gui = Gui();
        const std::lock_guard lock(gui.mutex);
        if (gui.runner == nullptr || gui.thread != std::this_thread::get_id()) {
            return;
        }
        runner = gui.runner; // deleted on this thread only
    }
    runner->RunPendingCalls();
}

bool RunOnGuiThread(const std::function<void()>& call, QObject* context) {
    GuiThread& gui = Gui();
    std::unique_lock lock(gui.mutex);
    if (gui.runner == nullptr) {
        return false;
    }
    if (gui.thread == std::this_thread::get_id()) {
        lock.unlock();
        call();
        return true;
    }
    // Debug builds stop here when the GUI thread is joining this worker: the call would never run.
    const BlockedOn waitingForGui(gui.thread);
    PendingCall pending;
    pending.call = &call;
    pending.context = context;
    pending.hasContext = context != nullptr;
    gui.pending.push_back(&pending);
    // By name, so that Qt alone makes and deletes the event that carries the wake-up. Posted
    // under the lock: the runner cannot go meanwhile.
    QMetaObject::invokeMethod(gui.runner, "RunPendingCalls", Qt::QueuedConnection);
    gui.ended.wait(lock, [&] { return pending.ended; });
    return pending.ran;
}

void PostToGuiThread(std::function<void()> call, QObject* context) {
    GuiThread& gui = Gui();
    const std::lock_guard lock(gui.mutex);
    if (gui.runner == nullptr) {
        return;
    }
    // Under the lock: the application cannot go meanwhile. A context of the GUI thread receives
    // the call as a queued event and drops it once destroyed.
    QObject* receiver = context != nullptr ? context : gui.runner;
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace bidmoor

#include "gui_thread.moc"
