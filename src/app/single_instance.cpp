#include "app/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bidmoor {

namespace {

// A runtime directory counts only when it is ours and closed to everyone else.
bool IsPrivateRuntimeDirectory(const char* runtime) {
    struct stat info {};
    return runtime != nullptr && *runtime != '\0' && ::stat(runtime, &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::string PerUserTempDirectory() {
    std::error_code error;
    const auto temp = std::filesystem::temp_directory_path(error);
    const std::string base = error ? std::string("/tmp") : temp.string();
    return base + "/bidmoor-" + std::to_string(::geteuid());
}

// Why `directory` cannot hold our lock; nothing when it can. Not followed through a link: the
// link itself could be someone else's.
std::optional<std::string> UnsafeDirectory(const std::string& directory) {
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) {
        return std::string(std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::string("not a directory");
    }
    if (info.st_uid != ::geteuid()) {
        return std::string("it belongs to another user");
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::string("other users can write to it");
    }
    return std::nullopt;
}

} // namespace

SingleInstanceLock::SingleInstanceLock(std::string name, std::string directory)
    : directory_(std::move(directory)) {
    if (directory_.empty()) {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            IsPrivateRuntimeDirectory(runtime)) {
            directory_ = runtime;
        } else {
            directory_ = PerUserTempDirectory();
            perUserTemp_ = true;
        }
    }
    path_ = directory_ + "/" + name + ".lock";
}

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

bool SingleInstanceLock::Acquire() {
    return Acquire(std::cerr);
}

bool SingleInstanceLock::Acquire(std::ostream& warnings) {
    if (fd_ >= 0) {
        return true;
    }
    const auto cannot = [&](const std::string& why) {
        warnings << "bidmoor: cannot take the lock \"" << path_ << "\" (" << why
                 << "); not checking for another running copy\n";
        return true;
    };
    if (perUserTemp_ && ::mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST) {
        return cannot(std::strerror(errno));
    }
    if (const auto why = UnsafeDirectory(directory_)) {
        return cannot("directory \"" + directory_ + "\": " + *why);
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return cannot(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return cannot("the lock file is not ours");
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
