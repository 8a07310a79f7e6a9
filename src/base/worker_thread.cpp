/*
 * Runs a worker's Run and Finish steps once, on a new thread or on the caller's, and stops
 * exceptions at the step that threw them, since one leaving a thread would end the process. Start
 * and RunHere share started_, so whichever is called first does the work and the other returns at
 * once.
 */
#include "base/worker_thread.h"

#include "base/worker_wait.h"

#include <cstdio>
#include <exception>
#include <new>

namespace bidmoor {

namespace {

// Allocates nothing, so that it works when memory has run out.
void ReportFailure(std::string_view worker, const char* cause) {
    std::fprintf(stderr, "bidmoor: %.*s stopped: %s\n", static_cast<int>(worker.size()),
                 worker.data(), cause);
}

} // namespace

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) {
        const BlockedOn joining(thread_.get_id());
        thread_.join();
    }
}

template <typename Step> void WorkerThread::Guarded(Step step) {
    try {
        step();
        return;
    } catch (const std::bad_alloc&) {
        ReportFailure(WorkerName(), "out of memory");
    } catch (const std::exception& error) {
        ReportFailure(WorkerName(), error.what());
    } catch (...) {
        ReportFailure(WorkerName(), "unknown exception");
    }
    failed_.store(true);
}

void WorkerThread::Execute() {
    Guarded([this] { Run(); });
    // Guarded apart from Run, so that a Run that throws still reaches Finish.
    Guarded([this] { Finish(); });
    // Set last: once Finished() is true, Finish has ended and Failed() no longer changes.
    finished_.store(true);
}

void WorkerThread::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void WorkerThread::RunHere() {
    if (started_) {
        return;
    }
    started_ = true;
    Execute();
}

void WorkerThread::Wait() {
    if (thread_.joinable()) {
        const BlockedOn joining(thread_.get_id());
        // The join leaves the thread unjoinable, so a second Wait or the destructor passes
        // straight through.
        thread_.join();
    }
}

} // namespace bidmoor
