#pragma once
// One running copy per user: an exclusive lock on a file named after the program's mutex name.
// The kernel drops the lock when the holder dies, however it dies.

#include <string>

namespace bidmoor {

inline constexpr const char* kSingleInstanceName = "{11CD2775-4EA9-4CAA-B9E0-2342DA372CA0}";

class SingleInstanceLock {
public:
    // `directory` empty: $XDG_RUNTIME_DIR, else the temporary directory.
    explicit SingleInstanceLock(std::string name = kSingleInstanceName, std::string directory = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this copy now holds the lock; false when another copy holds it.
    bool Acquire();
    void Release();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace bidmoor
