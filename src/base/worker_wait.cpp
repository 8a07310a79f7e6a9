#include "base/worker_wait.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace bidmoor {

namespace {

struct Waits {
    std::mutex mutex;
    // (worker, waiter); a handful at most.
    std::vector<std::pair<std::thread::id, std::thread::id>> pairs;
};

Waits& AllWaits() {
    static auto* waits = new Waits; // never destroyed: workers may outlive static destruction
    return *waits;
}

} // namespace

AwaitingThread::AwaitingThread(std::thread::id worker)
    : worker_(worker), waiter_(std::this_thread::get_id()) {
    Waits& waits = AllWaits();
    const std::lock_guard lock(waits.mutex);
    waits.pairs.emplace_back(worker_, waiter_);
}

AwaitingThread::~AwaitingThread() {
    Waits& waits = AllWaits();
    const std::lock_guard lock(waits.mutex);
    const auto it = std::find(waits.pairs.begin(), waits.pairs.end(), std::pair(worker_, waiter_));
    if (it != waits.pairs.end()) {
        waits.pairs.erase(it);
    }
}

bool CallingThreadAwaitedBy(std::thread::id waiter) {
    Waits& waits = AllWaits();
    const std::lock_guard lock(waits.mutex);
    return std::find(waits.pairs.begin(), waits.pairs.end(),
                     std::pair(std::this_thread::get_id(), waiter)) != waits.pairs.end();
}

} // namespace bidmoor
