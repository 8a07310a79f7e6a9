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

// One call posted to the GUI thread, kept until it has run there.
struct PostedCall {
    std::function<void()> call;
    QPointer<QObject> context;
    bool hasContext = false;
};

// Runs the pending and posted calls on the GUI thread when woken there.
class PendingCallRunner final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void RunPendingCalls();
    Q_INVOKABLE void RunPostedCalls();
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
    std::deque<PostedCall> posted;
    // A wake-up for the posted calls is on its way.
    bool postedWake = false;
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

// Runs each call whose context is still there; `calls` were taken off the queue in order.
void RunCalls(std::deque<PostedCall>& calls) {
    for (PostedCall& posted : calls) {
        if (!posted.hasContext || !posted.context.isNull()) {
            posted.call();
        }
        posted.call = nullptr;
    }
}

void PendingCallRunner::RunPostedCalls() {
    GuiThread& gui = Gui();
    std::deque<PostedCall> calls;
    {
        const std::lock_guard lock(gui.mutex);
        gui.postedWake = false;
        calls.swap(gui.posted);
    }
    // Unlocked while they run: a call may post more, or open a modal box whose event loop runs
    // the next ones.
    RunCalls(calls);
}

// Post routines run once, first thing in the application's destructor, on its thread.
void ApplicationGoing() {
    GuiThread& gui = Gui();
    PendingCallRunner* runner = nullptr;
    std::deque<PostedCall> dropped;
    {
        const std::lock_guard lock(gui.mutex);
        runner = gui.runner;
        gui.runner = nullptr;
        gui.thread = {};
        for (PendingCall* call : gui.pending) {
            End(gui, *call, false);
        }
        gui.pending.clear();
        dropped.swap(gui.posted);
        gui.postedWake = false;
    }
    // Destroyed unlocked: a call's captures may post nothing more, but may take other locks.
    dropped.clear();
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

bool PostToGuiThread(std::function<void()> call, QObject* context) {
    GuiThread& gui = Gui();
    const std::lock_guard lock(gui.mutex);
    if (gui.runner == nullptr) {
        return false;
    }
    // The call passes through our queue and lock, and Qt's event queue carries only a wake-up:
    // so every write the poster made before posting happens before the call, in a way that the
    // thread checkers can see. Under the lock: the application cannot go meanwhile.
    gui.posted.push_back({std::move(call), QPointer<QObject>(context), context != nullptr});
    if (!gui.postedWake) {
        gui.postedWake = true;
        QMetaObject::invokeMethod(gui.runner, "RunPostedCalls", Qt::QueuedConnection);
    }
    return true;
}

void RunOrPostToGuiThread(std::function<void()> call, QObject* context) {
    GuiThread& gui = Gui();
    std::deque<PostedCall> earlier;
    bool here = false;
    {
        const std::lock_guard lock(gui.mutex);
        here = gui.runner != nullptr && gui.thread == std::this_thread::get_id();
        // On the GUI thread: the calls posted for the same context before this one, in order.
        for (auto it = gui.posted.begin(); here && it != gui.posted.end();) {
            if (it->hasContext == (context != nullptr) && it->context.data() == context) {
                earlier.push_back(std::move(*it));
                it = gui.posted.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!here) {
        PostToGuiThread(std::move(call), context);
        return;
    }
    RunCalls(earlier);
    call();
}

} // namespace bidmoor

#include "gui_thread.moc"
