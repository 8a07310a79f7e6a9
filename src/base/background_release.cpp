#include "base/background_release.h"

#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// From this size a block is mapped of its own and unmapped when freed: the most the allocator
// would raise it to by itself, but fixed, so that where a load's large blocks go no longer depends
// on which blocks the loads before it freed.
constexpr int kOwnMappingFrom = 32 * 1024 * 1024;

// One thread for the whole process, started by the first release. At exit it destroys what is
// still queued before it is joined, so nothing handed over is ever leaked.
class Releaser {
public:
    Releaser() { ::mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom); }
    ~Releaser() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Add(std::shared_ptr<const void> object) {
        std::unique_lock lock(mutex_);
        if (!Started()) {
            lock.unlock();
            object.reset();
            return;
        }
        queue_.push_back(std::move(object));
        wake_.notify_all();
    }

    void ReturnFreedMemory() {
        std::unique_lock lock(mutex_);
        if (!Started()) {
            return;
        }
        returnMemory_ = true;
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !returnMemory_ && !busy_; });
    }

private:
    // Under mutex_: the thread runs, started now when it did not yet.
    bool Started() {
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&Releaser::Run, this);
            } catch (const std::system_error&) {
                return false;
            }
        }
        return true;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || returnMemory_; });
            if (!queue_.empty()) {
                std::vector<std::shared_ptr<const void>> batch;
                batch.swap(queue_);
                busy_ = true;
                lock.unlock();
                batch.clear();
                lock.lock();
            } else if (returnMemory_) {
                // What is freed after a load sits in the heaps of the pool threads that made it,
                // where the next load (on other threads) does not reuse it: the pages go back.
                returnMemory_ = false;
                busy_ = true;
                lock.unlock();
                ::malloc_trim(0);
                lock.lock();
            } else {
                return; // stopping, and nothing is left
            }
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<const void>> queue_;
    bool returnMemory_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Releaser& TheReleaser() {
    static Releaser releaser;
    return releaser;
}

} // namespace

void ReleaseInBackground(std::shared_ptr<const void> object) {
    if (object) {
        TheReleaser().Add(std::move(object));
    }
}

void ReturnFreedMemory() {
    TheReleaser().ReturnFreedMemory();
}

void WaitForBackgroundReleases() {
    TheReleaser().Wait();
}

} // namespace bidmoor
