#include "base/worker_thread.h"

#include "base/worker_wait.h"

namespace bidmoor {

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) {
        const BlockedOn joining(thread_.get_id());
        thread_.join();
    }
}

void WorkerThread::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    thread_ = std::thread([this] {
        Run();
        finished_.store(true);
    });
}

void WorkerThread::RunHere() {
    if (started_) {
        return;
    }
    started_ = true;
    Run();
    finished_.store(true);
}

void WorkerThread::Wait() {
    if (thread_.joinable()) {
        const BlockedOn joining(thread_.get_id());
        thread_.join();
    }
}

} // namespace bidmoor
