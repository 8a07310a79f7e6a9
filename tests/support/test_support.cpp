/*
 * Gives tests the system resources they need: temporary directories, child processes with captured
 * output, files, loopback ports that refuse or never answer, and changed environment variables.
 * The classes take their resource or make their change in the constructor and undo it in the
 * destructor, so a test's scope bounds the effect. The functions keep no state between calls.
 */
#include "support/test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bidmoor::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bidmoor-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer, and
    // pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away the directory's own permissions, and without them its entries
    // could not be removed. Errors go to `ignored`, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env,
                         const std::string& workingDirectory) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        // These are added to the inherited environment and replace variables of the same name.
        for (const auto& [key, value] : env) {
            ::setenv(key.c_str(), value.c_str(), 1);
        }
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        // execv takes a null-terminated array of pointers. They point into argv's strings, which
        // outlive the call, and args[0] must be a path because execv does not search PATH. A
        // failed chdir or execv shows up as exit code 127.
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProcessResult result;
    // Both pipes are watched at once: reading one to its end first could block for good if the
    // child filled the other and stopped there.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    // The parent's write ends are closed above; otherwise read would never report the end of the
    // output and the loop would not finish.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe is left out while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(fd); // bound but never listening, then released: connections are refused
    return port;
}

namespace {

// Of a listening socket, TCP_INFO gives the connections waiting to be accepted and the most the
// queue takes.
bool QueueFull(int listener) {
    tcp_info info{};
    socklen_t length = sizeof info;
    // The comparison is strict because the kernel accepts one connection more than the backlog:
    // with a backlog of 0, one waiting connection gives 1 > 0, full.
    return ::getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_unacked > info.tcpi_sacked;
}

} // namespace

UnansweredPort::UnansweredPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    // With a backlog of 0 one connection fills the queue; the second stays half open. After them,
    // connection requests are dropped without an answer.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so that connect returns at once; the second connection would otherwise
        // wait for a handshake that cannot complete.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Kept open until the destructor, so that the connections stay in place and the queue
        // stays full.
        queued_.push_back(fd);
    }
    // The handshakes end in the kernel after connect() returns; wait until the queue is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!QueueFull(listener_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run when the constructor throws, so the sockets are closed
            // here.
            for (const int fd : queued_) {
                ::close(fd);
            }
            ::close(listener_);
            throw std::runtime_error("the loopback listener's queue did not fill");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

UnansweredPort::~UnansweredPort() {
    for (const int fd : queued_) {
        ::close(fd);
    }
    ::close(listener_);
}

std::string UnansweredPort::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // had_ tells a variable that was unset from one set to an empty string, so the destructor
        // restores either exactly. The value is copied because setenv may invalidate getenv's
        // pointer.
        had_ = true;
        old_ = old;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

bool GiveToAnotherUser(const std::string& path) {
    constexpr uid_t kNobody = 65534;
    // lchown changes a symbolic link itself, not its target. Giving a file away normally takes
    // privileges, so false tells the caller that the owner was not changed.
    return ::geteuid() != kNobody && ::lchown(path.c_str(), kNobody, kNobody) == 0;
}

} // namespace bidmoor::test
