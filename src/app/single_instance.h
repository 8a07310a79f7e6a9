#pragma once
// One running copy per user: an exclusive lock on a file named after the program's mutex name.
// The kernel drops the lock when the holder dies, however it dies.

#include <iosfwd>
#include <string>

namespace bidmoor {

inline constexpr const char* kSingleInstanceName = "{11CD2775-4EA9-4CAA-B9E0-2342DA372CA0}";

class SingleInstanceLock {
public:
    // `directory` empty: $XDG_RUNTIME_DIR when it is ours alone (owned by us, mode 0700), else
    // "bidmoor-UID" in the temporary directory, made for us alone. Another user must not be able
    // to hold our lock and keep us from starting.
    explicit SingleInstanceLock(std::string name = kSingleInstanceName, std::string directory = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this copy now holds the lock; false when another copy holds it. When the lock
    // cannot be taken safely (a directory others can write or that is not ours, a lock file not
    // ours, no lock file at all) it says why on `warnings` and returns true: letting the user
    // work beats refusing to start.
    bool Acquire();
    bool Acquire(std::ostream& warnings);
    void Release();
    const std::string& path() const { return path_; }

private:
    std::string directory_;
    bool perUserTemp_ = false; // directory_ is ours to create under the temporary directory
    std::string path_;
    int fd_ = -1;
};

} // namespace bidmoor
