/*
 * Runs the Python FTP server script as a child process and reports the port it listens on. Start
 * forks the child with its standard output on a pipe, then waits for a line such as "PORT 2121";
 * Stop ends the child and collects its exit status. A positive pid_ means a child is held, and
 * port_ is nonzero only after a successful Start. lastPort_ outlives Stop, so the next Start asks
 * for the same port again.
 */
#include "ftp_server_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bidmoor::sample {

namespace {

constexpr const char* kPython = "/usr/bin/python3";
// The password travels in the environment, not on the command line where `ps` shows it.
constexpr const char* kPasswordVariable = "BIDMOOR_FTP_PASSWORD";
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);

// Reads the first line the child writes, within the time limit. Empty on failure.
std::string ReadFirstLine(int fd) {
    std::string line;
    // One deadline covers the whole line, so a child that sends its bytes slowly cannot extend the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return {};
        }
        char c = 0;
        // Reading single bytes lets the function stop exactly at the newline. A result of 0 means
        // the child closed its output before finishing the line.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

// Returns 0 for anything but a complete, valid line: "PORT 2121" gives 2121, while "PORT 2121x",
// "PORT 0", "PORT 70000" and an empty line all give 0.
int ParsePortLine(const std::string& line) {
    static constexpr std::string_view kPrefix = "PORT ";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) {
        return 0;
    }
    char* end = nullptr;
    const long port = std::strtol(line.c_str() + kPrefix.size(), &end, 10);
    if (end == line.c_str() + kPrefix.size() || *end != '\0' || port <= 0 || port > 65535) {
        return 0;
    }
    return static_cast<int>(port);
}

} // namespace

std::string FtpServerScriptFor(const std::filesystem::path& executable) {
    // The executable's path is resolved (no links), so ".." can be taken lexically.
    const std::filesystem::path installed =
        (executable.parent_path() / BIDMOOR_FTP_SERVER_SCRIPT_INSTALLED).lexically_normal();
    std::error_code ec;
    // An empty executable path would leave a relative script path, looked up in the current
    // directory, so it goes straight to the path fixed at build time.
    if (!executable.empty() && std::filesystem::is_regular_file(installed, ec)) {
        return installed.string();
    }
    return BIDMOOR_FTP_SERVER_SCRIPT;
}

std::string FtpServerScript() {
    std::error_code ec;
    // If the link cannot be read the result is an empty path, which selects the build-time script.
    return FtpServerScriptFor(std::filesystem::read_symlink("/proc/self/exe", ec));
}

FtpServerProcess::FtpServerProcess(std::string user, std::string password, std::string directory)
    : user_(std::move(user)), password_(std::move(password)), directory_(std::move(directory)) {}

FtpServerProcess::~FtpServerProcess() {
    Stop();
}

int FtpServerProcess::Port() const {
    return port_;
}

// Returns true once the child has reported its port, and blocks for up to kStartLimit until then.
// Calling it while a child is held starts no second one.
bool FtpServerProcess::Start() {
    if (pid_ > 0) {
        return port_ > 0;
    }
    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> args = {kPython,          FtpServerScript(),
                                     "--port",         std::to_string(lastPort_),
                                     "--user",         user_,
                                     "--password-env", kPasswordVariable,
                                     "--dir",          directory_};
    // These pointers refer into the strings of args, which must stay unchanged until the fork. The
    // same holds for envp and env.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> env;
    const std::string prefix = std::string(kPasswordVariable) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        // An inherited variable of the same name is left out, so the child finds just the password
        // given to this object.
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(prefix + password_);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the Python program; the copy that dup2
    // places on standard output does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (pid == 0) {
        // Do not outlive a test or server that dies without stopping us.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, in which case no signal would ever
        // come. A changed parent id reveals this.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        if (::dup2(out[1], STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        // The caller may block signals (a server waiting for SIGTERM); the child must not.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(kPython, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    pid_ = pid;
    // The write end is already closed here, so a child that exits early, for instance because
    // execve failed, gives end of file at once instead of using up the time limit.
    port_ = ParsePortLine(ReadFirstLine(out[0]));
    // The script writes nothing after the port line; closing our end is harmless.
    ::close(out[0]);
    if (port_ == 0) {
        // Ends and collects a child that gave no usable port, and clears pid_ so that Start can be
        // tried again.
        Stop();
        return false;
    }
    lastPort_ = port_;
    return true;
}

void FtpServerProcess::Stop() {
    // Makes a second call do nothing, such as the destructor's after an explicit Stop.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        // waitpid gives 0 while the child still runs. An error other than an interrupted call
        // means there is no child left to wait for.
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            break;
        }
        // A child that has not ended within five seconds of SIGTERM is killed, and the blocking
        // wait then collects it so that no zombie remains.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once collected, the process id may be reused by the system, so it must not be signalled
    // again.
    pid_ = -1;
    port_ = 0;
}

} // namespace bidmoor::sample
