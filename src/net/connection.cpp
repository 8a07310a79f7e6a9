#include "net/connection.h"

#include "net/transfer.h"

#include <curl/curl.h>

#include <mutex>

namespace bidmoor {

Connection::Connection(NetworkSettings network) : network_(network) {
    GlobalInit();
}

Connection::~Connection() {
    for (void* handle : idle_) {
        curl_easy_cleanup(static_cast<CURL*>(handle));
    }
}

void* Connection::Acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            void* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

void Connection::Release(void* handle, bool healthy) {
    if (handle == nullptr) {
        return;
    }
    auto* curl = static_cast<CURL*>(handle);
    if (!healthy) {
        // A failed connection is never reused: the next fetch starts on a fresh one.
        curl_easy_cleanup(curl);
        return;
    }
    // Reset drops our options and callbacks but keeps the live connection for keep-alive.
    curl_easy_reset(curl);
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

} // namespace bidmoor
