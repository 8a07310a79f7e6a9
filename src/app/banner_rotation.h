#pragma once
// The banner rotation: the banner list from the vendor's web server, each banner's picture from
// its FTP server, shown in the main window's top right corner for its display time, for as long
// as the program runs. Nothing it meets is ever reported to the user.

#include "base/worker_thread.h"
#include "marketplace/settings.h"
#include "net/ftp_download.h"
#include "net/page_fetch.h"
#include "pages/banner_list.h"

#include <chrono>
#include <condition_variable>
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

class BannerRotation final : public WorkerThread {
public:
    explicit BannerRotation(BannerTiming timing = {});
    // Stops and waits: the thread must not outlive the members its work uses.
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

    // Any thread: wakes the loader from its waits and ends it at its next step (a transfer under
    // way is not waited for).
    void Stop();
    bool Stopping() const;

    // The banner list in force (for tests).
    std::vector<std::string> List() const;

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "banner loader"; }

private:
    bool LoadList();
    // Downloads the picture, once a retry interval until it arrives. False when stopped, or when
    // the name or host is refused before any connection (it would be refused for ever).
    bool Download(const std::string& picture);
    // False once stopped.
    bool Sleep(std::chrono::milliseconds duration);

    BannerTiming timing_;
    BannerServices* services_ = nullptr;
    FtpAccount account_;
    NetworkSettings network_;
    std::string picturePath_;
    std::function<void(std::chrono::milliseconds)> waitObserver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    // Written by the loader only, under the lock (List() reads it from other threads).
    std::vector<std::string> list_;
};

} // namespace bidmoor
