#include "base/background_release.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// One thread for the whole process, started by the first release. At exit it destroys what is
// still queued before it is joined, so nothing handed over is ever leaked.
class Releaser {
public:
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
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&Releaser::Run, this);
            } catch (const std::system_error&) {
                lock.unlock();
                object.reset();
                return;
            }
        }
        queue_.push_back(std::move(object));
        // Under the lock: a worker that is never joined may hand over its last object just
        // before the process ends, and the destructor's lock then orders this wake before the
        // condition's end.
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !releasing_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            std::vector<std::shared_ptr<const void>> batch;
            batch.swap(queue_);
            releasing_ = true;
            lock.unlock();
            batch.clear();
            lock.lock();
            releasing_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<const void>> queue_;
    bool releasing_ = false;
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

void WaitForBackgroundReleases() {
    TheReleaser().Wait();
}

} // namespace bidmoor
