#pragma once
// Shared test helpers: temporary directories, child processes, files.

#include <map>
#include <string>
#include <vector>

namespace bidmoor::test {

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct ProcessResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program (no shell) and waits for it; `env` entries are added to the environment.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {},
                         const std::string& workingDirectory = {});

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// A loopback port with nothing listening on it.
int ClosedPort();

// A loopback port on which a connection never completes, as with a host that does not answer: a
// listener whose queue is full and never accepted from, so the kernel drops every new request.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Url() const;

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> queued_;
};

// Sets (or, with nullptr, unsets) an environment variable for the scope; puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// Gives `path` to another user (one that does not exist here); false when this process may not
// (only the superuser may), and the caller skips what it needs it for.
bool GiveToAnotherUser(const std::string& path);

} // namespace bidmoor::test
