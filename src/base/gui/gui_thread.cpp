#include "base/gui/gui_thread.h"

#include "base/worker_wait.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>

namespace bidmoor {

namespace {

// The application object and its thread. Set by the application's constructor and cleared at
// the start of its destructor (before any of it goes), under the exclusive lock; a worker posts
// its call under the shared lock, so a call is either posted to a living application (which
// runs it or, going, deletes it) or not posted at all.
struct GuiApplication {
    std::shared_mutex mutex;
    QCoreApplication* app = nullptr;
    std::thread::id thread;
};

GuiApplication& Gui() {
    static auto* gui = new GuiApplication; // never destroyed: workers may call in at exit
    return *gui;
}

void ApplicationGoing() {
    GuiApplication& gui = Gui();
    const std::unique_lock lock(gui.mutex);
    gui.app = nullptr;
    gui.thread = {};
}

void ApplicationMade() {
    {
        GuiApplication& gui = Gui();
        const std::unique_lock lock(gui.mutex);
        gui.app = QCoreApplication::instance();
        gui.thread = std::this_thread::get_id();
    }
    // Post routines run once, first thing in the application's destructor.
    qAddPostRoutine(ApplicationGoing);
}

// Called by every application object's constructor, on its thread.
Q_COREAPP_STARTUP_FUNCTION(ApplicationMade)

// One call handed to the GUI thread. Qt's event queue carries it there, but the handing over and
// the answer go through this mutex, so that every write before the call happens before it, and
// the call's writes before the caller goes on.
class Handover {
public:
    void Posted() {
        const std::lock_guard lock(mutex_);
        posted_ = true;
    }
    // GUI thread, before the call.
    void Received() { const std::lock_guard lock(mutex_); }
    // The call ran (`ran`) or was dropped with the event that carried it.
    void Ended(bool ran) {
        {
            const std::lock_guard lock(mutex_);
            if (ended_) {
                return;
            }
            ended_ = true;
            ran_ = ran;
        }
        done_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return ended_; });
        return ran_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool posted_ = false;
    bool ended_ = false;
    bool ran_ = false;
};

// Ends the hand-over when the event carrying the call goes: after the call, or unrun when its
// receiver or the application is destroyed first.
class EndOnDestruction {
public:
    explicit EndOnDestruction(std::shared_ptr<Handover> handover)
        : handover_(std::move(handover)) {}
    EndOnDestruction(const EndOnDestruction&) = delete;
    EndOnDestruction& operator=(const EndOnDestruction&) = delete;
    ~EndOnDestruction() { handover_->Ended(false); }

private:
    std::shared_ptr<Handover> handover_;
};

} // namespace

bool OnGuiThread() {
    GuiApplication& gui = Gui();
    const std::shared_lock lock(gui.mutex);
    return gui.app != nullptr && gui.thread == std::this_thread::get_id();
}

bool RunOnGuiThread(const std::function<void()>& call, QObject* context) {
    auto handover = std::make_shared<Handover>();
    {
        GuiApplication& gui = Gui();
        const std::shared_lock lock(gui.mutex);
        if (gui.app == nullptr) {
            return false;
        }
        if (gui.thread == std::this_thread::get_id()) {
            call();
            return true;
        }
        Q_ASSERT_X(!CallingThreadAwaitedBy(gui.thread), "RunOnGuiThread",
                   "the GUI thread waits for this worker to end, so the call would never run");
        handover->Posted();
        auto end = std::make_shared<EndOnDestruction>(handover);
        QMetaObject::invokeMethod(
            context != nullptr ? context : gui.app,
            [handover, end, &call] {
                handover->Received();
                call();
                handover->Ended(true);
            },
            Qt::QueuedConnection);
    }
    return handover->Wait();
}

} // namespace bidmoor
