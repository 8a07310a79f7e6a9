#pragma once
// Base of every worker: created idle, given its parameters by setters, started once, does its
// work once on its own thread and ends.
//
// Exceptions: whatever the work throws (std::bad_alloc included) ends the work, not the program.
// The worker writes one line naming itself and the cause to standard error, counts as failed,
// and still runs its Finish step.

#include <atomic>
#include <string_view>
#include <thread>

namespace bidmoor {

// Identifies the load (start-up or refresh) a task belongs to, so that a task of an earlier load
// never counts toward a later one.
using LoadTicket = long;

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Waits for a started thread: a worker never outlives the object it runs on. At shutdown the
    // program ends the process without destroying workers that still run.
    virtual ~WorkerThread();

    // Runs the work on a new thread; a second call does nothing.
    void Start();
    // The work, on the calling thread (for tools that need no thread of their own).
    void RunHere();
    bool Started() const { return started_; }
    bool Finished() const { return finished_.load(); }
    // The work (or its Finish step) ended by an exception.
    bool Failed() const { return failed_.load(); }
    // Blocks until the work has ended (command line and tests).
    void Wait();

protected:
    virtual void Run() = 0;
    // Runs once after Run(), whether it returned or threw.
    virtual void Finish() {}
    // How the line on standard error names the worker.
    virtual std::string_view WorkerName() const { return "worker"; }

private:
    void Execute();
    template <typename Step> void Guarded(Step step);

    bool started_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

} // namespace bidmoor
