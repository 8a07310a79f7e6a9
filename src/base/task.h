#pragma once
// Tasks: work that runs in steps on the program's bounded pool, never on a thread of its own, and
// can be stopped at any moment.
//
// A task is started once. Its Run() is its first step; a step may start transfers (Fetch) and
// further steps (Then), each of which continues the task on the pool when it is due. The task has
// ended when no step is running or due any more; then Finish() runs, once.
//
// Exceptions: whatever a step throws (std::bad_alloc included) ends that step, not the program.
// The task writes one line naming itself and the cause to standard error and counts as failed;
// its other steps go on and Finish() still runs, so that whoever waits for it is always told.

#include "base/ready_event.h"
#include "net/connection.h"
#include "net/page_fetch.h"
#include "net/transfer_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

namespace bidmoor {

// Identifies the load (start-up or refresh) a task belongs to, so that a task of an earlier load
// never counts toward a later one.
using LoadTicket = long;

// A fixed set of threads that runs the jobs posted to it, oldest first.
class TaskPool {
public:
    // The number of cores, at least two.
    static unsigned DefaultThreads();

    explicit TaskPool(unsigned threads = DefaultThreads());
    // Runs what is still queued, then joins the threads.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // The program's pool, made on first use.
    static TaskPool& Shared();

    void Post(std::function<void()> job);
    // Runs `job` once `delay` has passed, or at once when `stop` is requested before.
    void PostAfter(std::chrono::milliseconds delay, std::stop_token stop,
                   std::function<void()> job);
    std::size_t threadCount() const { return threads_.size(); }

private:
    struct Delayed;
    void Work();
    // Under mutex_: moves the delayed jobs that are due (or stopped) to the queue; returns when
    // the next one is due.
    std::chrono::steady_clock::time_point TakeDueJobs(std::vector<std::unique_ptr<Delayed>>& taken);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Task {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    // Stops the task and waits for its end. A task whose steps use members of a derived class
    // calls StopAndWait() in that class's destructor, before those members go.
    virtual ~Task();

    // Posts Run() to the pool; a second call does nothing.
    void Start();
    // Run() on the calling thread, then waits for the task's end (the command line and tests).
    void RunHere();
    // Asks the task to stop: its transfers are cancelled and its steps see Stopping().
    void Stop() { stop_.request_stop(); }
    // Blocks until the task has ended. Never on a pool thread: the steps it waits for need one.
    void Wait();
    void StopAndWait() {
        Stop();
        Wait();
    }

    bool Started() const { return started_.load(); }
    bool Finished() const { return finished_.load(); }
    // A step (or Finish) ended by an exception.
    bool Failed() const { return failed_.load(); }
    std::stop_token stopToken() const { return stop_.get_token(); }

    // The pool this task runs on (tests give one of their own); the program's by default.
    void SetPool(TaskPool* pool) { pool_ = pool; }

protected:
    virtual void Run() = 0;
    // Once, after the last step has ended, whatever they did.
    virtual void Finish() {}
    // How the line on standard error names the task.
    virtual std::string_view TaskName() const { return "task"; }

    bool Stopping() const { return stop_.stop_requested(); }

    // A further step of this task, on the pool.
    void Then(std::function<void()> step);
    // A step once `delay` has passed; at once when the task is stopped before (the step sees
    // Stopping()).
    void ThenAfter(std::chrono::milliseconds delay, std::function<void()> step);
    // Fetches `url` through the engine; `done` is a step of this task. The task's stop token
    // cancels the transfer.
    void Fetch(Connection& connection, std::string_view url, FetchOptions options, FetchDone done);
    // `step` runs as a step of this task once every one of `events` is set, or at once when the
    // task is stopped before (the step sees Stopping()). Nothing waits meanwhile. The events
    // must outlive the task.
    void ThenWhenSet(std::initializer_list<ReadyEvent*> events, std::function<void()> step);
    // An executor whose jobs are steps of this task, for the other transfers of the engine. Each
    // executor made must be given exactly one job.
    Executor StepExecutor();

private:
    void Enter() { pending_.fetch_add(1); }
    void Leave();
    void Guarded(const std::function<void()>& step);
    TaskPool& Pool() const { return pool_ != nullptr ? *pool_ : TaskPool::Shared(); }

    TaskPool* pool_ = nullptr;
    std::stop_source stop_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    // Steps running or due, transfers in flight, plus one while the task has not been started.
    std::atomic<long> pending_{0};
    std::mutex endMutex_;
    std::condition_variable ended_;
    // Wake the waits on events when the task is stopped; they go with the task, which has ended.
    std::mutex waitsMutex_;
    std::vector<std::unique_ptr<std::stop_callback<std::function<void()>>>> waits_;
};

} // namespace bidmoor
