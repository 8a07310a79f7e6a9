#pragma once
// Who is blocked until which worker thread ends. A worker that is about to wait for another
// thread (the GUI thread, say) can ask whether that thread is itself waiting for it, which
// would leave both waiting for ever.

#include <thread>

namespace bidmoor {

// For its lifetime, marks the calling thread as blocked until thread `worker` ends.
class AwaitingThread {
public:
    explicit AwaitingThread(std::thread::id worker);
    ~AwaitingThread();
    AwaitingThread(const AwaitingThread&) = delete;
    AwaitingThread& operator=(const AwaitingThread&) = delete;

private:
    std::thread::id worker_;
    std::thread::id waiter_;
};

// Whether thread `waiter` is blocked until the calling thread ends.
bool CallingThreadAwaitedBy(std::thread::id waiter);

} // namespace bidmoor
