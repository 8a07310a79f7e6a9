/*
 * Keeps one process-wide list of which thread waits for which. A BlockedOn adds its pair when
 * constructed and takes it out when destroyed, under one mutex.
 */
#include "base/worker_wait.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace bidmoor {

namespace {

struct Waits {
    std::mutex mutex;
    // (waiter, other); a handful at most.
    std::vector<std::pair<std::thread::id, std::thread::id>> pairs;
};

Waits& AllWaits() {
    static auto* waits = new Waits; // never destroyed: workers may outlive static destruction
    return *waits;
}

} // namespace

BlockedOn::BlockedOn(std::thread::id other) : waiter_(std::this_thread::get_id()), other_(other) {
    Waits& waits = AllWaits();
    const std::lock_guard lock(waits.mutex);
    // Looks for the reverse pair: if B is already marked as waiting for A, then A starting to wait
    // for B finds (B, A) and stops here.
    Q_ASSERT_X(std::find(waits.pairs.begin(), waits.pairs.end(), std::pair(other_, waiter_)) ==
                   waits.pairs.end(),
               "BlockedOn", "two threads would wait for each other for ever");
    waits.pairs.emplace_back(waiter_, other_);
}

BlockedOn::~BlockedOn() {
    Waits& waits = AllWaits();
    const std::lock_guard lock(waits.mutex);
    // Erases a single entry, so an equal pair held by another BlockedOn of the same thread stays
    // marked.
    const auto it = std::find(waits.pairs.begin(), waits.pairs.end(), std::pair(waiter_, other_));
    if (it != waits.pairs.end()) {
        waits.pairs.erase(it);
    }
}

} // namespace bidmoor
