#pragma once
// A loader's services that record what the loader reports, for the loader tests.

#include "base/main_window_services.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bidmoor::test {

class RecordingLoaderServices final : public LoaderServices {
public:
    explicit RecordingLoaderServices(std::string vendorBaseUrl)
        : vendorBaseUrl_(std::move(vendorBaseUrl)) {}

    void StepProgress() override { ++steps_; }
    void LoaderFinished(LoadTicket load) override {
        std::lock_guard lock(mutex_);
        finished_.push_back(load);
    }
    const std::string& VendorBaseUrl() const override { return vendorBaseUrl_; }

    int steps() const { return steps_.load(); }
    // The tickets reported finished, in order.
    std::vector<LoadTicket> finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::string vendorBaseUrl_;
    std::atomic<int> steps_{0};
    mutable std::mutex mutex_;
    std::vector<LoadTicket> finished_;
};

} // namespace bidmoor::test
