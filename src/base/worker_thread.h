#pragma once
// Base of every worker: created idle, given its parameters by setters, started once, does its
// work once on its own thread and ends.

#include <atomic>
#include <thread>

namespace bidmoor {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Waits for a started thread: a worker never outlives the object it runs on. At shutdown the
    // program ends the process without destroying workers that still run.
    virtual ~WorkerThread();

    // Runs Run() on a new thread; a second call does nothing.
    void Start();
    // The work, on the calling thread (for tools that need no thread of their own).
    void RunHere();
    bool Started() const { return started_; }
    bool Finished() const { return finished_.load(); }
    // Blocks until the work has ended (command line and tests).
    void Wait();

protected:
    virtual void Run() = 0;

private:
    bool started_ = false;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace bidmoor
