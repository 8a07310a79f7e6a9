/*
 * Chains pool steps into an endless round: fetch the list, take the line at an index, publish its
 * link, download its picture, show it, wait, then go to the next index. Each step starts the one
 * after it, so the round goes on just as long as a callback finds no stop asked for and sets the
 * next step going. Running past the last line is what leads back to the fetch. The list is
 * replaced under a mutex because List() reads it from other threads, while the other members are
 * set before the task starts or used by its steps.
 */
#include "app/banner_rotation.h"

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace bidmoor {

void BannerLink::Set(std::string link) {
    const std::lock_guard lock(mutex_);
    // The swap leaves the old address in the parameter, which is destroyed after the lock is
    // released, so no memory is freed while the other thread waits.
    link_.swap(link);
}

std::string BannerLink::Get() const {
    const std::lock_guard lock(mutex_);
    return link_;
}

BannerRotation::BannerRotation(BannerTiming timing) : timing_(timing) {}

BannerRotation::~BannerRotation() {
    // Has to happen here: the base destructor runs after this class's members are gone.
    StopAndWait();
}

std::vector<std::string> BannerRotation::List() const {
    const std::lock_guard lock(mutex_);
    return list_;
}

void BannerRotation::After(std::chrono::milliseconds duration, std::function<void()> step) {
    if (waitObserver_) {
        waitObserver_(duration);
    }
    ThenAfter(duration, [this, step = std::move(step)] {
        if (!Stopping()) {
            step();
        }
    });
}

void BannerRotation::LoadList(std::function<void(bool loaded)> then) {
    // A connection object of its own for each fetch of the list.
    Connection connection(network_);
    auto lines = std::make_shared<std::vector<std::string>>();
    FetchOptions options;
    options.readBufferSize = kBannerListBuffer;
    options.failurePolicy = FailurePolicy::DiscardAll;
    options.onLine = [lines](std::string_view line) { lines->emplace_back(line); };
    Fetch(connection, VendorFile(services_->VendorBaseUrl(), kBannerList), std::move(options),
          [this, lines, then = std::move(then)](const FetchResult& result) {
              // `then` is not called on a stop, which is what ends the chain.
              if (Stopping()) {
                  return;
              }
              if (!result.failed) {
                  const std::lock_guard lock(mutex_);
                  // A fetch that succeeds with no lines also replaces the list, leaving it empty;
                  // ShowFrom(0) then takes the long wait.
                  list_ = std::move(*lines);
              }
              then(!result.failed);
          });
}

void BannerRotation::Run() {
    if (services_ == nullptr) {
        return;
    }
    if (picturePath_.empty()) {
        std::error_code error;
        const auto directory = std::filesystem::current_path(error);
        picturePath_ = (error ? std::filesystem::path(".") : directory) / kBannerPictureFile;
    }
    // No list at start: no banner for this run.
    LoadList([this](bool loaded) {
        if (loaded) {
            passStart_ = Clock::now();
            ShowFrom(0);
        }
    });
}

void BannerRotation::StartOver() {
    // When the list cannot be fetched, the previous one starts over.
    LoadList([this](bool) {
        // Set after the fetch, so the time the fetch took does not count towards the shortest
        // pass.
        passStart_ = Clock::now();
        ShowFrom(0);
    });
}

void BannerRotation::ShowFrom(std::size_t index) {
    // Copied out so that the lock is not held during the calls into the services and the download
    // below.
    std::optional<std::string> line;
    {
        const std::lock_guard lock(mutex_);
        if (index < list_.size()) {
            line = list_[index];
        }
    }
    if (!line) {
        if (index == 0) {
            // A list with no line: not fetched again at once.
            After(timing_.emptyListWait, [this] { StartOver(); });
        } else if (const auto spent = Clock::now() - passStart_; spent < timing_.shortestPass) {
            // With the default of 10 seconds, a pass that took 4 seconds waits 6 more before the
            // list is fetched again.
            After(
                std::chrono::duration_cast<std::chrono::milliseconds>(timing_.shortestPass - spent),
                [this] { StartOver(); });
        } else {
            StartOver();
        }
        return;
    }
    const BannerLine banner = SplitBannerLine(*line);
    // From now on a click opens the new banner's link, even while its picture downloads.
    services_->SetBannerLink(banner.link);
    Download(index, banner.picture, banner.minutes);
}

void BannerRotation::Download(std::size_t index, std::string picture, long minutes) {
    FtpDownloadAsync(
        account_, picture, picturePath_, network_, stopToken(), StepExecutor(),
        [this, index, picture, minutes](const FtpResult& result) {
            if (Stopping()) {
                return;
            }
            if (result.ok) {
                services_->ShowBanner(picturePath_);
                After(minutes * timing_.minute, [this, index] { ShowFrom(index + 1); });
            } else if (result.error == kRefusedRemoteName || result.error == kInvalidFtpHost) {
                // No wait here: even a list made up of refused names is held back by the shortest
                // pass at its end.
                ShowFrom(index + 1);
            } else {
                After(timing_.retry,
                      [this, index, picture, minutes] { Download(index, picture, minutes); });
            }
        });
}

} // namespace bidmoor
