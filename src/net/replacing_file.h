#pragma once
// A file written beside its target and moved over it once complete.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace bidmoor {

// Writes to ".NAME.bidmoor-XXXXXX" in the target's folder, a name no one else makes, and renames
// it over NAME on Commit. Until then the old file stays whole; a symlink named NAME is replaced,
// never followed. Unfinished, the temporary file is removed. A regular file replaced keeps its
// mode.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const char* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Moves the written file over the target and removes the temporary files an interrupted
    // write of the same target left behind. False (the target untouched) when any step failed.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Cancel();

    const std::string& temporaryPath() const { return temporary_; }

private:
    void RemoveStaleTemporaries() const;

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// True for a temporary name ReplacingFile makes for the file called `name`.
bool IsReplacingTemporaryOf(std::string_view entry, std::string_view name);

} // namespace bidmoor
