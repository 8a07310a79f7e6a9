#include "base/browser_launch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace bidmoor {

namespace {

// Every launch stays referenced here until it has ended; at exit (or StopBrowserLaunches) the
// ones still waiting for their browser are stopped and waited for.
class BrowserLaunches {
public:
    BrowserLaunches() {
        // The pool the launches run on is made first, so that it goes after them.
        TaskPool::Shared();
    }
    ~BrowserLaunches() { StopAll(); }

    void Add(const std::shared_ptr<BrowserLaunch>& launch) {
        std::vector<std::shared_ptr<BrowserLaunch>> ended;
        {
            std::lock_guard lock(mutex_);
            auto firstEnded = std::stable_partition(launches_.begin(), launches_.end(),
                                                    [](const auto& l) { return !l->Finished(); });
            ended.assign(std::make_move_iterator(firstEnded),
                         std::make_move_iterator(launches_.end()));
            launches_.erase(firstEnded, launches_.end());
            launches_.push_back(launch);
            latest_ = launch;
        }
        // The ended launches go here, outside the lock.
    }
    std::shared_ptr<BrowserLaunch> Latest() {
        std::lock_guard lock(mutex_);
        return latest_;
    }
    void StopAll() {
        std::vector<std::shared_ptr<BrowserLaunch>> launches;
        {
            std::lock_guard lock(mutex_);
            launches.swap(launches_);
            latest_.reset();
        }
        for (const auto& launch : launches) {
            launch->Stop();
        }
        for (const auto& launch : launches) {
            launch->Wait();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<BrowserLaunch>> launches_;
    std::shared_ptr<BrowserLaunch> latest_;
};

BrowserLaunches& Launches() {
    static BrowserLaunches launches;
    return launches;
}

// Between two looks at whether the browser has ended: short at first, as a browser command that
// hands the address on ends at once, then at most a second.
constexpr std::chrono::milliseconds kFirstReapWait{10};
constexpr std::chrono::milliseconds kLongestReapWait{1000};

// Starts argv[0] (searched in PATH) without a shell. Returns the process id, or 0 with errno
// set when it could not be started.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser must not read the terminal the program was started from.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A group of its own: Ctrl+C on the program's terminal leaves the browser open.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return 0;
    }
    return pid;
}

} // namespace

std::string BrowserFailedMessage(const std::string& command, int error) {
    std::vector<std::string> words = BrowserArguments(command, {});
    words.pop_back();
    std::string shown;
    for (const std::string& word : words) {
        shown += (shown.empty() ? "" : " ") + word;
    }
    char buffer[256];
    const char* reason = strerror_r(error, buffer, sizeof buffer);
    return std::string(kBrowserFailedText) + "\nThe browser command \"" + shown +
           "\" could not be started: " + reason + ".\nSet [browser] command in the settings file.";
}

std::vector<std::string> BrowserArguments(const std::string& command, const std::string& address) {
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < command.size()) {
        const std::size_t start = command.find_first_not_of(" \t", pos);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = command.find_first_of(" \t", start);
        if (end == std::string::npos) {
            end = command.size();
        }
        args.push_back(command.substr(start, end - start));
        pos = end;
    }
    if (args.empty()) {
        args.emplace_back(kDefaultBrowserCommand);
    }
    args.push_back(address);
    return args;
}

void BrowserLaunch::Run() {
    if (!IsBrowsableAddress(address_)) {
        return;
    }
    const pid_t pid = Spawn(BrowserArguments(command_, address_));
    if (pid == 0) {
        const int error = errno;
        if (messages_ != nullptr) {
            Message message;
            message.text = BrowserFailedMessage(command_, error);
            message.buttons = MessageButtons::Ok;
            message.systemModal = false;
            messages_->Show(message);
        }
        return;
    }
    pid_.store(pid);
    // The browser belongs to the user from now on; only its exit status is collected, so that it
    // leaves no zombie behind.
    Reap(pid, kFirstReapWait);
}

BrowserLaunch::~BrowserLaunch() {
    StopAndWait();
}

void BrowserLaunch::Reap(pid_t pid, std::chrono::milliseconds wait) {
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    // Ended (or not ours to wait for); stopped: a browser still open is the user's, and once this
    // process has ended the system collects it.
    if (reaped != 0 || Stopping()) {
        return;
    }
    ThenAfter(wait, [this, pid, wait] { Reap(pid, std::min(2 * wait, kLongestReapWait)); });
}

std::shared_ptr<BrowserLaunch>
OpenInBrowser(const std::string& address, const std::string& browserCommand, Messages& messages) {
    if (!IsBrowsableAddress(address)) {
        return nullptr;
    }
    auto launch = std::make_shared<BrowserLaunch>();
    launch->SetAddress(address);
    launch->SetCommand(browserCommand);
    launch->SetMessages(&messages);
    Launches().Add(launch);
    launch->Start();
    return launch;
}

std::shared_ptr<BrowserLaunch> OpenInBrowser(const std::string& address, const Settings& settings,
                                             Messages& messages) {
    return OpenInBrowser(address, settings.browserCommand, messages);
}

std::shared_ptr<BrowserLaunch> LatestBrowserThread() {
    return Launches().Latest();
}

void StopBrowserLaunches() {
    Launches().StopAll();
}

} // namespace bidmoor
