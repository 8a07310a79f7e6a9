#include "base/task.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace bidmoor {

namespace {

// Allocates nothing, so that it works when memory has run out.
void ReportFailure(std::string_view task, const char* cause) {
    std::fprintf(stderr, "bidmoor: %.*s stopped: %s\n", static_cast<int>(task.size()), task.data(),
                 cause);
}

} // namespace

struct TaskPool::Delayed {
    std::chrono::steady_clock::time_point due;
    std::function<void()> job;
    std::stop_token stop;
    // Wakes the pool when the job's task is stopped, so that the job runs at once.
    std::optional<std::stop_callback<std::function<void()>>> wake;
};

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
    // At exit the engine ends first, handing its last outcomes to the pool, which still runs
    // them; then the pool. The engine is made first so that it is still there meanwhile.
    struct SharedPool {
        TaskPool pool;
        ~SharedPool() { TransferEngine::Shared().Shutdown(); }
    };
    TransferEngine::Shared();
    static SharedPool shared;
    return shared.pool;
}

void TaskPool::Post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TaskPool::PostAfter(std::chrono::milliseconds delay, std::stop_token stop,
                         std::function<void()> job) {
    auto delayed = std::make_unique<Delayed>();
    delayed->due = std::chrono::steady_clock::now() + delay;
    delayed->job = std::move(job);
    delayed->stop = stop;
    // Made outside the lock: a stop already requested runs the callback here, at once.
    delayed->wake.emplace(stop, std::function<void()>([this] {
                              { const std::lock_guard lock(mutex_); }
                              wake_.notify_all();
                          }));
    {
        const std::lock_guard lock(mutex_);
        delayed_.push_back(std::move(delayed));
    }
    wake_.notify_all();
}

std::chrono::steady_clock::time_point
TaskPool::TakeDueJobs(std::vector<std::unique_ptr<Delayed>>& taken) {
    const auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        Delayed& delayed = **it;
        if (delayed.due <= now || delayed.stop.stop_requested()) {
            jobs_.push_back(std::move(delayed.job));
            taken.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            next = std::min(next, delayed.due);
            ++it;
        }
    }
    return next;
}

void TaskPool::Work() {
    std::unique_lock lock(mutex_);
    // Entries taken off the delayed list are destroyed unlocked: destroying a stop callback
    // waits for it to have run, and it takes the lock.
    std::vector<std::unique_ptr<Delayed>> taken;
    const auto dropTaken = [&] {
        if (!taken.empty()) {
            lock.unlock();
            taken.clear();
            lock.lock();
        }
    };
    for (;;) {
        for (;;) {
            const auto next = TakeDueJobs(taken);
            if (!taken.empty()) {
                dropTaken();
                continue;
            }
            if (!jobs_.empty() || (stopping_ && delayed_.empty())) {
                break;
            }
            if (stopping_) {
                // Going: what is still delayed runs now.
                for (auto& delayed : delayed_) {
                    jobs_.push_back(std::move(delayed->job));
                    taken.push_back(std::move(delayed));
                }
                delayed_.clear();
                dropTaken();
                break;
            }
            if (next == std::chrono::steady_clock::time_point::max()) {
                wake_.wait(lock);
            } else {
                wake_.wait_until(lock, next);
            }
        }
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

void Task::ThenAfter(std::chrono::milliseconds delay, std::function<void()> step) {
    Enter();
    Pool().PostAfter(delay, stopToken(), [this, step = std::move(step)] {
        Guarded(step);
        Leave();
    });
}

void Task::ThenWhenSet(std::initializer_list<ReadyEvent*> events, std::function<void()> step) {
    // The last event's setting and the stop race for the one step; the loser finds it taken. An
    // event may keep its share past the task's end: it holds no reference to the task by then.
    struct Claim {
        std::atomic<bool> taken{false};
        std::atomic<std::size_t> unset{0};
        Executor executor;
        std::function<void()> step;
    };
    auto claim = std::make_shared<Claim>();
    claim->unset = events.size();
    claim->executor = StepExecutor();
    claim->step = std::move(step);
    const auto fire = [claim] {
        if (!claim->taken.exchange(true)) {
            Executor executor = std::move(claim->executor);
            executor(std::move(claim->step));
        }
    };
    {
        auto wait = std::make_unique<std::stop_callback<std::function<void()>>>(
            stopToken(), std::function<void()>(fire));
        const std::lock_guard lock(waitsMutex_);
        waits_.push_back(std::move(wait));
    }
    if (events.size() == 0) {
        fire();
    }
    for (ReadyEvent* event : events) {
        event->WhenSet([claim, fire] {
            if (claim->unset.fetch_sub(1) == 1) {
                fire();
            }
        });
    }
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
