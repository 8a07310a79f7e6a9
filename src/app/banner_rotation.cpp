/*
 * Runs the banner loop on a worker thread: it fetches the list, then for each line sets the link,
 * downloads the picture, shows it and waits out its display time. After the last line the list is
 * fetched again. Stop() raises a flag under the mutex, and the waits all go through Sleep(), which
 * answers false once the flag is up, so the loop can end from any of them. The services, account,
 * network settings, picture path and observer are read without a lock and so must be set before
 * the thread starts.
 */
#include "app/banner_rotation.h"

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"

#include <filesystem>
#include <utility>

namespace bidmoor {

void BannerLink::Set(std::string link) {
    const std::lock_guard lock(mutex_);
    // The old text leaves in the parameter, which is destroyed only after the lock is released.
    link_.swap(link);
}

std::string BannerLink::Get() const {
    const std::lock_guard lock(mutex_);
    return link_;
}

BannerRotation::BannerRotation(BannerTiming timing) : timing_(timing) {}

BannerRotation::~BannerRotation() {
    // The order matters: without the flag the loop in Run() would go on and there would be no end
    // to wait for.
    Stop();
    Wait();
}

void BannerRotation::Stop() {
    {
        // Set under the mutex, the flag cannot slip in between a sleeper's test of it and its
        // wait, where the wake-up would be lost. It is never lowered again, so a stopped rotation
        // stays stopped.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool BannerRotation::Stopping() const {
    const std::lock_guard lock(mutex_);
    return stop_;
}

std::vector<std::string> BannerRotation::List() const {
    const std::lock_guard lock(mutex_);
    return list_;
}

bool BannerRotation::Sleep(std::chrono::milliseconds duration) {
    // Called before the mutex is taken, so an observer may itself call Stop() or List() without a
    // deadlock.
    if (waitObserver_) {
        waitObserver_(duration);
    }
    std::unique_lock lock(mutex_);
    // The predicate makes an early wake-up without a stop go on waiting, and an earlier stop
    // return at once.
    return !wake_.wait_for(lock, duration, [this] { return stop_; });
}

bool BannerRotation::LoadList() {
    // A connection object of its own for each fetch of the list.
    Connection connection(network_);
    // Lines gather outside the lock, so List() is not held up by a transfer and a failed fetch
    // leaves the previous list whole.
    std::vector<std::string> lines;
    FetchOptions options;
    options.readBufferSize = kBannerListBuffer;
    options.failurePolicy = FailurePolicy::DiscardAll;
    options.onLine = [&lines](std::string_view line) { lines.emplace_back(line); };
    const FetchResult result =
        PageFetch(connection, VendorFile(services_->VendorBaseUrl(), kBannerList), options);
    if (result.failed) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    list_ = std::move(lines);
    return true;
}

bool BannerRotation::Download(const std::string& picture) {
    for (;;) {
        const FtpResult result = FtpDownload(account_, picture, picturePath_, network_);
        if (result.ok) {
            return true;
        }
        if (result.error == kRefusedRemoteName || result.error == kInvalidFtpHost) {
            return false;
        }
        if (!Sleep(timing_.retry)) {
            return false;
        }
    }
}

void BannerRotation::Run() {
    if (services_ == nullptr) {
        return;
    }
    if (picturePath_.empty()) {
        std::error_code error;
        // Fixed once as a full path, so a later change of the working directory does not move the
        // picture; "." stands in when the directory cannot be read.
        const auto directory = std::filesystem::current_path(error);
        picturePath_ = (error ? std::filesystem::path(".") : directory) / kBannerPictureFile;
    }
    // No list at start: no banner for this run.
    if (!LoadList()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto passStart = Clock::now();
    std::size_t index = 0;
    while (!Stopping()) {
        // Read without the lock, which is enough here because only this thread writes the list.
        if (index >= list_.size()) {
            if (index == 0) {
                // A list with no line: not fetched again at once.
                if (!Sleep(timing_.emptyListWait)) {
                    return;
                }
            } else if (const auto spent = Clock::now() - passStart; spent < timing_.shortestPass) {
                // With the default timing, a pass that took 2 seconds waits another 8.
                if (!Sleep(std::chrono::duration_cast<std::chrono::milliseconds>(
                        timing_.shortestPass - spent))) {
                    return;
                }
            }
            LoadList(); // when it fails, the previous list starts over
            index = 0;
            passStart = Clock::now();
            continue;
        }
        const BannerLine banner = SplitBannerLine(list_[index]);
        // From now on a click opens the new banner's link, even while its picture downloads.
        services_->SetBannerLink(banner.link);
        if (Download(banner.picture)) {
            services_->ShowBanner(picturePath_);
            if (!Sleep(banner.minutes * timing_.minute)) {
                return;
            }
        }
        // Also reached when a picture was refused, so that banner is passed over; after a stop the
        // loop's test ends the run.
        ++index;
    }
}

} // namespace bidmoor
