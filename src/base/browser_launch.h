#pragma once
// Opening an address in the web browser: every call runs on a short thread of its own, which
// starts the configured browser command with the address as its last argument and ends without
// waiting for the browser.

#include "base/messages.h"
#include "base/worker_thread.h"
#include "marketplace/marketplace_site.h" // IsBrowsableAddress
#include "marketplace/settings.h"

#include <atomic>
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

class BrowserLaunch final : public WorkerThread {
public:
    void SetAddress(std::string address) { address_ = std::move(address); }
    void SetCommand(std::string command) { command_ = std::move(command); }
    void SetMessages(Messages* messages) { messages_ = messages; }

    // After the work: the browser's process id, or 0 when nothing was started.
    pid_t BrowserPid() const { return pid_.load(); }

protected:
    void Run() override;

private:
    std::string address_;
    std::string command_;
    Messages* messages_ = nullptr;
    std::atomic<pid_t> pid_{0};
};

// Starts a browser thread for the address and returns at once. Returns the thread (kept alive by
// the launcher until it has ended), or nothing when the address is not an http or https one.
// `messages` must outlive the thread.
std::shared_ptr<BrowserLaunch> OpenInBrowser(const std::string& address,
                                             const std::string& browserCommand, Messages& messages);
std::shared_ptr<BrowserLaunch> OpenInBrowser(const std::string& address, const Settings& settings,
                                             Messages& messages);

// The most recently started browser thread, or nothing.
std::shared_ptr<BrowserLaunch> LatestBrowserThread();

} // namespace bidmoor
