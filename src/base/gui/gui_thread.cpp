#include "base/gui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace bidmoor {

namespace {

// One call posted to the GUI thread, kept until it has run there.
struct PostedCall {
    std::function<void()> call;
    QPointer<QObject> context;
    bool hasContext = false;
};

// Runs the posted calls on the GUI thread when woken there.
class PostedCallRunner final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void RunPostedCalls();
};

// The application's side of the hand-over. The calls pass through `mutex` rather than through
// Qt's event queue, which only carries a wake-up: so every write a task made before posting
// happens before the call, in a way that the thread checkers can see.
struct GuiThread {
    std::mutex mutex;
    // Made by the application's constructor and deleted first thing in its destructor: null
    // while no application object exists.
    PostedCallRunner* runner = nullptr;
    std::thread::id thread;
    std::deque<PostedCall> posted;
    // A wake-up for the posted calls is on its way.
    bool wakePosted = false;
};

GuiThread& Gui() {
    static auto* gui = new GuiThread; // never destroyed: tasks may still post at exit
    return *gui;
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

void PostedCallRunner::RunPostedCalls() {
    GuiThread& gui = Gui();
    std::deque<PostedCall> calls;
    {
        const std::lock_guard lock(gui.mutex);
        gui.wakePosted = false;
        calls.swap(gui.posted);
    }
    // Unlocked while they run: a call may post more, or open a modal box whose event loop runs
    // the next ones.
    RunCalls(calls);
}

// Post routines run once, first thing in the application's destructor, on its thread.
void ApplicationGoing() {
    GuiThread& gui = Gui();
    PostedCallRunner* runner = nullptr;
    std::deque<PostedCall> dropped;
    {
        const std::lock_guard lock(gui.mutex);
        runner = gui.runner;
        gui.runner = nullptr;
        gui.thread = {};
        dropped.swap(gui.posted);
        gui.wakePosted = false;
    }
    // Destroyed unlocked: a call's captures may take other locks as they go.
    dropped.clear();
    delete runner;
}

// Pre routines run in every application object's constructor, on its thread.
void ApplicationMade() {
    GuiThread& gui = Gui();
    {
        const std::lock_guard lock(gui.mutex);
        gui.runner = new PostedCallRunner;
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

bool PostToGuiThread(std::function<void()> call, QObject* context) {
    GuiThread& gui = Gui();
    const std::lock_guard lock(gui.mutex);
    if (gui.runner == nullptr) {
        return false;
    }
    // Under the lock: the application cannot go meanwhile. By name, so that Qt alone makes and
    // deletes the event that carries the wake-up.
    gui.posted.push_back({std::move(call), QPointer<QObject>(context), context != nullptr});
    if (!gui.wakePosted) {
        gui.wakePosted = true;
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
