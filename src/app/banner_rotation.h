#pragma once
// The banner rotation: the banner list from the vendor's web server, each banner's picture from
// its FTP server, shown in the main window's top right corner for its display time, for as long
// as the program runs. Nothing it meets is ever reported to the user. A task: its fetches,
// downloads and display times are steps on the pool, nothing waits on a thread of its own.

#include "base/task.h"
#include "marketplace/settings.h"
#include "net/ftp_download.h"
#include "net/page_fetch.h"
#include "pages/banner_list.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

class BannerServices;

inline constexpr const char* kBannerPictureFile = "BidmoorBanner.gif";
inline constexpr std::size_t kBannerListBuffer = 4096;
struct BannerTiming {
    std::chrono::milliseconds minute = std::chrono::minutes(1);
    // Between two attempts at a picture while the FTP server fails.
    std::chrono::milliseconds retry = std::chrono::seconds(1);
    // After a banner list with no line, before it is fetched again.
    std::chrono::milliseconds emptyListWait = std::chrono::minutes(5);
    // The shortest pass over the list before it is fetched again (a list whose display times are
    // all 0 would otherwise fetch it and its pictures without a pause).
    std::chrono::milliseconds shortestPass = std::chrono::seconds(10);
};

// The address a click on the banner opens: written by the loader, read by the GUI thread on a
// click, always as a whole.
class BannerLink {
public:
    void Set(std::string link);
    std::string Get() const;

private:
    mutable std::mutex mutex_;
    std::string link_;
};

class BannerRotation final : public Task {
public:
    explicit BannerRotation(BannerTiming timing = {});
    // Stops and waits: no step may outlive the members it uses.
    ~BannerRotation() override;

    void SetServices(BannerServices* services) { services_ = services; }
    void SetFtpAccount(FtpAccount account) { account_ = std::move(account); }
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    // Where every picture is downloaded; default "BidmoorBanner.gif" in the working directory.
    void SetPicturePath(std::string path) { picturePath_ = std::move(path); }

    // Told the length of every wait before it begins (tests follow the loader by it).
    void SetWaitObserver(std::function<void(std::chrono::milliseconds)> observer) {
        waitObserver_ = std::move(observer);
    }

    // Stop() (any thread) cuts its waits short and cancels its transfer; the task ends at once.

    // The banner list in force (for tests).
    std::vector<std::string> List() const;

protected:
    void Run() override;
    std::string_view TaskName() const override { return "banner loader"; }

private:
    using Clock = std::chrono::steady_clock;

    // Fetches the list; `then` is told whether it arrived (a failed fetch keeps the list in force).
    void LoadList(std::function<void(bool loaded)> then);
    // The banner at `index`, or the list's end.
    void ShowFrom(std::size_t index);
    void StartOver();
    // Downloads the picture, once a retry interval until it arrives, then shows it; a name or host
    // refused before any connection (it would be refused for ever) goes on with the next banner.
    void Download(std::size_t index, std::string picture, long minutes);
    // `step` after `duration`, unless stopped meanwhile.
    void After(std::chrono::milliseconds duration, std::function<void()> step);

    BannerTiming timing_;
    BannerServices* services_ = nullptr;
    FtpAccount account_;
    NetworkSettings network_;
    std::string picturePath_;
    std::function<void(std::chrono::milliseconds)> waitObserver_;
    // Written by the steps (one at a time) under the lock; List() reads it from other threads.
    mutable std::mutex mutex_;
    std::vector<std::string> list_;
    Clock::time_point passStart_;
};

} // namespace bidmoor
