#pragma once
// Opening an address in the web browser: every call is a short task on the pool, which starts the
// configured browser command with the address as its last argument. Nothing waits for the
// browser: the task looks now and then (polling waitpid without blocking) whether it has ended,
// to collect its exit status, and ends then, or at once when stopped.

#include "base/messages.h"
#include "base/task.h"
#include "marketplace/marketplace_site.h" // IsBrowsableAddress
#include "marketplace/settings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bidmoor {

// The command used when the setting is empty.
inline constexpr const char* kDefaultBrowserCommand = "xdg-open";

// The first line of the message shown when the browser cannot be started.
inline constexpr const char* kBrowserFailedText = "Failed to get IWebBrowser2 interface. HRESULT";

// The whole message: the first line, then the command that could not be started with the
// system's reason (`error`, an errno value), and the remedy.
std::string BrowserFailedMessage(const std::string& command, int error);

// The browser command split on blanks, with the address appended as one more argument. An empty
// command means the default.
std::vector<std::string> BrowserArguments(const std::string& command, const std::string& address);

class BrowserLaunch final : public Task {
public:
    ~BrowserLaunch() override;

    void SetAddress(std::string address) { address_ = std::move(address); }
    void SetCommand(std::string command) { command_ = std::move(command); }
    void SetMessages(Messages* messages) { messages_ = messages; }

    // Once started: the browser's process id, or 0 when nothing was started.
    pid_t BrowserPid() const { return pid_.load(); }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "browser launch"; }

private:
    // Collects the browser's exit status once it has ended, looking again after `wait`.
    void Reap(pid_t pid, std::chrono::milliseconds wait);

    std::string address_;
    std::string command_;
    Messages* messages_ = nullptr;
    std::atomic<pid_t> pid_{0};
};

// Starts a browser launch for the address and returns at once. Returns the launch (kept alive by
// the launcher until it has ended), or nothing when the address is not an http or https one.
// `messages` must outlive the launch (StopBrowserLaunches ends them all).
std::shared_ptr<BrowserLaunch> OpenInBrowser(const std::string& address,
                                             const std::string& browserCommand, Messages& messages);
std::shared_ptr<BrowserLaunch> OpenInBrowser(const std::string& address, const Settings& settings,
                                             Messages& messages);

// The most recently started browser launch, or nothing.
std::shared_ptr<BrowserLaunch> LatestBrowserThread();

// Stops every launch and waits for it (the browsers stay open): at shutdown, before the messages
// they report into go. Also done at exit.
void StopBrowserLaunches();

} // namespace bidmoor
