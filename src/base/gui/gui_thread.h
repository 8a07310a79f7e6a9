#pragma once
// Our form of the synchronous window message: a worker hands a call to the GUI thread and waits
// until it has run there.

#include <functional>

class QObject;

namespace bidmoor {

// Runs `call` on the GUI thread while the calling thread waits; on the GUI thread itself it runs
// at once. Returns whether it ran. A call is dropped, never run on the caller's thread, when no
// application object exists (before it is made or once it has gone), and when `context` (an
// object of the GUI thread; null: the application) is destroyed before the call could run.
//
// The GUI thread must never block until a worker ends while that worker may be in here: each
// would wait for the other. Debug builds stop whichever of the two blocks second (BlockedOn).
bool RunOnGuiThread(const std::function<void()>& call, QObject* context = nullptr);

// Hands `call` to the GUI thread and returns at once: the form every task uses. The call runs
// in the GUI thread's event loop, in the order posted (also when posted from the GUI thread
// itself); it is dropped when `context` (an object of the GUI thread; null: the application) has
// gone before it could run. Returns false, dropping the call, when no application object exists.
// A context must not be destroyed while another thread may still post to it.
bool PostToGuiThread(std::function<void()> call, QObject* context = nullptr);

// On the GUI thread: first runs what was posted to `context` (null: the application) and is still
// on its way, then `call`, at once, so that the calls keep the order they were made in. On any
// other thread: PostToGuiThread.
void RunOrPostToGuiThread(std::function<void()> call, QObject* context = nullptr);

// Whether the calling thread is the thread of the current application object.
bool OnGuiThread();

// How many workers' calls wait for the GUI thread to run them.
int PendingGuiCalls();

// GUI thread: runs now the calls that workers wait for in RunOnGuiThread, for a GUI thread that
// waits for workers which may be in there (the main window's shutdown). Elsewhere it does nothing.
void RunWaitingGuiCalls();

} // namespace bidmoor
