#pragma once
// How tasks hand calls to the GUI thread: posted, never waited for.

#include <functional>

class QObject;

namespace bidmoor {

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

} // namespace bidmoor
