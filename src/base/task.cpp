#include "base/task.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace bidmoor {

namespace {

// Allocates nothing, so that it works when memory has run out.
void ReportFailure(std::string_view task, const char* cause) {
    std::fprintf(stderr, "bidmoor: %.*s stopped: %s\n", static_cast<int>(task.size()), task.data(),
                 cause);
}

thread_local const TaskPool* tCurrentPool = nullptr;

} // namespace

unsigned TaskPool::DefaultThreads() {
    return std::max(2U, std::thread::hardware_concurrency());
}

TaskPool::TaskPool(unsigned threads) {
    threads = std::max(threads, 1U);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

TaskPool::~TaskPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

TaskPool& TaskPool::Shared() {
    // The engine is made first so that it goes last: its outcomes may still be posted here.
    TransferEngine::Shared();
    static TaskPool pool;
    return pool;
}

void TaskPool::Post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool TaskPool::OnPoolThread() const {
    return tCurrentPool == this;
}

void TaskPool::Work() {
    tCurrentPool = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return; // stopping, and nothing is left to run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

Task::~Task() {
    StopAndWait();
}

void Task::Guarded(const std::function<void()>& step) {
    try {
        step();
        return;
    } catch (const std::bad_alloc&) {
        ReportFailure(TaskName(), "out of memory");
    } catch (const std::exception& error) {
        ReportFailure(TaskName(), error.what());
    } catch (...) {
        ReportFailure(TaskName(), "unknown exception");
    }
    failed_.store(true);
}

void Task::Leave() {
    if (pending_.fetch_sub(1) != 1) {
        return;
    }
    Guarded([this] { Finish(); });
    const std::lock_guard lock(endMutex_);
    finished_.store(true);
    ended_.notify_all();
}

void Task::Start() {
    if (started_.exchange(true)) {
        return;
    }
    Enter();
    Pool().Post([this] {
        Guarded([this] { Run(); });
        Leave();
    });
}

void Task::RunHere() {
    if (started_.exchange(true)) {
        return;
    }
    Enter();
    Guarded([this] { Run(); });
    Leave();
    Wait();
}

void Task::Wait() {
    if (!started_.load()) {
        return;
    }
    std::unique_lock lock(endMutex_);
    ended_.wait(lock, [this] { return finished_.load(); });
}

void Task::Then(std::function<void()> step) {
    Enter();
    Pool().Post([this, step = std::move(step)] {
        Guarded(step);
        Leave();
    });
}

Executor Task::StepExecutor() {
    Enter();
    return [this](std::function<void()> job) {
        Pool().Post([this, job = std::move(job)] {
            Guarded(job);
            Leave();
        });
    };
}

void Task::Fetch(Connection& connection, std::string_view url, FetchOptions options,
                 FetchDone done) {
    options.stopToken = stopToken();
    FetchPageAsync(connection, url, std::move(options), StepExecutor(), std::move(done));
}

} // namespace bidmoor
