#include "base/worker_thread.h"

namespace bidmoor {

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) {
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
        thread_.join();
    }
}

} // namespace bidmoor
