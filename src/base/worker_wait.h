#pragma once
// Which thread is blocked until which other thread does something for it: ends (a join), or runs
// a call handed to it. Two threads blocked on each other would wait for ever; debug builds stop
// the second one to block instead.

#include <thread>

namespace bidmoor {

// For its lifetime, marks the calling thread as blocked on thread `other`. In debug builds the
// constructor asserts that `other` is not blocked on the calling thread. The mark and the check
// are made together, so whichever of the two threads blocks second is stopped.
class BlockedOn {
public:
    explicit BlockedOn(std::thread::id other);
    ~BlockedOn();
    BlockedOn(const BlockedOn&) = delete;
    BlockedOn& operator=(const BlockedOn&) = delete;

private:
    std::thread::id waiter_;
    std::thread::id other_;
};

} // namespace bidmoor
