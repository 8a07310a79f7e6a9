/*
 * Keeps a second copy out through a non-blocking flock on a file whose path the constructor fixes.
 * The open descriptor in fd_ carries the lock from Acquire until Release or destruction, and -1
 * means that none is held.
 */
#include "app/single_instance.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace bidmoor {

namespace {

std::string LockDirectory(std::string directory) {
    if (!directory.empty()) {
        return directory;
    }
    // A variable that is set but empty counts as unset.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return runtime;
    }
    std::error_code error;
    const auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temp.string();
}

} // namespace

SingleInstanceLock::SingleInstanceLock(std::string name, std::string directory)
    : path_(LockDirectory(std::move(directory)) + "/" + name + ".lock") {}

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

bool SingleInstanceLock::Acquire() {
    if (fd_ >= 0) {
        return true;
    }
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
    // hold the lock after this copy exits.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without a lock file we cannot tell; letting the user work beats refusing to start.
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SingleInstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        // Makes a repeated Release, including the destructor's, do nothing.
        fd_ = -1;
    }
}

} // namespace bidmoor
