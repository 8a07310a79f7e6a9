#pragma once
// The connection object every fetch goes through: a pool of libcurl easy handles.

#include "marketplace/settings.h"

#include <mutex>
#include <vector>

namespace bidmoor {

// A connection object: one per owner (the main window, each loader thread, the watch dialog,
// short-lived ones for the probe and the banner list). Safe to fetch through from several
// threads at once; a connection that failed is dropped and the next fetch opens a fresh one.
class Connection {
public:
    explicit Connection(NetworkSettings network = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const NetworkSettings& network() const { return network_; }

    // Internal: a libcurl easy handle for one fetch, kept for keep-alive when it ends well.
    void* Acquire();
    void Release(void* handle, bool healthy);

private:
    NetworkSettings network_;
    std::mutex mutex_;
    std::vector<void*> idle_;
};

} // namespace bidmoor
