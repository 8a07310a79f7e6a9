/*
 * Writes new content to a temporary file beside the target and renames it over the target once
 * complete, so readers see the old file or the new one. Open creates the temporary, Write fills it
 * and Commit puts it in place; Cancel, also run by the destructor and by a new Open, drops it. A
 * failed write is remembered and makes Commit refuse.
 */
#include "net/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace bidmoor {
namespace {

constexpr std::string_view kMarker = ".bidmoor-";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixBytes =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Keeps the slash, so folder and name can simply be joined: "a/b.txt" gives "a/", and "b.txt"
// gives an empty folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// For "page.txt" the stem is 1 + 8 + 9 = 18 characters, so only entries of 24 can match, such as
// ".page.txt.bidmoor-Ab3xY9". The length test comes first and keeps the later accesses in range.
bool IsReplacingTemporaryOf(std::string_view entry, std::string_view name) {
    const std::size_t stem = 1 + name.size() + kMarker.size();
    if (entry.size() != stem + kSuffixLength || entry[0] != '.' ||
        entry.substr(1, name.size()) != name ||
        entry.substr(1 + name.size(), kMarker.size()) != kMarker) {
        return false;
    }
    return entry.substr(stem).find_first_not_of(kSuffixBytes) == std::string_view::npos;
}

ReplacingFile::~ReplacingFile() {
    Cancel();
}

bool ReplacingFile::Open(const std::string& path) {
    Cancel();
    const std::string name = NameOf(path);
    if (name.empty()) {
        return false;
    }
    path_ = path;
    failed_ = false;
    // A regular file replaced keeps its mode; a new one gets the usual mode and umask.
    mode_t mode = 0666;
    struct stat old {};
    // lstat does not follow a symlink, so a link lends no mode from its target.
    const bool replacesFile = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacesFile) {
        mode = old.st_mode & 07777;
    }
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, kSuffixBytes.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // In the target's own folder, because rename cannot cross file systems.
        std::string candidate = FolderOf(path) + "." + name + std::string(kMarker);
        for (std::size_t i = 0; i < kSuffixLength; ++i) {
            candidate += kSuffixBytes[pick(random)];
        }
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // O_EXCL refuses a name already taken, and another is drawn. Other errors would recur,
            // so they end the attempt.
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (replacesFile) {
            ::fchmod(fd, mode); // past the umask, as the old file was
        }
        file_ = ::fdopen(fd, "wb");
        // No stream took over the descriptor, so it is closed and the file removed by hand.
        if (file_ == nullptr) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        // Recorded only once the file exists and is ours, so Cancel cannot delete a file made by
        // someone else.
        temporary_ = std::move(candidate);
        return true;
    }
    return false;
}

bool ReplacingFile::Write(const char* data, std::size_t size) {
    if (file_ == nullptr) {
        return false;
    }
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
    }
    return !failed_;
}

bool ReplacingFile::Commit() {
    if (file_ == nullptr) {
        return false;
    }
    // Cleared first, so a later Cancel does not close the stream twice.
    std::FILE* file = std::exchange(file_, nullptr);
    // The data is forced to disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (failed_ || !flushed || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    // The temporary name no longer exists after the rename, so Cancel has nothing left to unlink.
    temporary_.clear();
    RemoveStaleTemporaries();
    return true;
}

void ReplacingFile::Cancel() {
    if (file_ != nullptr) {
        std::fclose(std::exchange(file_, nullptr));
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void ReplacingFile::RemoveStaleTemporaries() const {
    const std::string folder = FolderOf(path_);
    const std::string name = NameOf(path_);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (IsReplacingTemporaryOf(entry->d_name, name)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace bidmoor
