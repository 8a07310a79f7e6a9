/*
 * Tests whether a server answers by starting a GET and breaking it off at the first header line.
 * Ended or Cancelled reports a single yes or no, and ProbeUrl blocks until that answer has come
 * back through the executor.
 */
#include "net/probe.h"

#include "net/page_fetch.h"
#include "net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bidmoor {

namespace {

// The probe reads nothing: the first header line (the status line) is answer enough.
std::size_t StopAtStatusLine(char*, std::size_t, std::size_t, void* user) {
    *static_cast<bool*>(user) = true;
    // Taking no bytes makes libcurl stop with a write error; the flag set above tells Ended that
    // this was an answer.
    return 0;
}

std::size_t RefuseBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

class ProbeTransfer final : public EngineTransfer {
public:
    ProbeTransfer(std::string_view url, const NetworkSettings& network,
                  std::function<void(bool)> done)
        : address_(EncodeUnsafeUrlBytes(url)), limits_(network), done_(std::move(done)) {
        // Only reachability is tested, before any window shows: short limits of its own.
        limits_.connectTimeoutSeconds =
            std::min(ClampedSeconds(network.connectTimeoutSeconds), kProbeConnectTimeoutSeconds);
        // A clamped setting of 60 gives the probe 10 seconds, one of 4 stays 4.
        limits_.totalTimeoutSeconds =
            std::min(ClampedSeconds(network.totalTimeoutSeconds), kProbeTotalTimeoutSeconds);
    }

    std::string HostKey() const override { return HostKeyOf(address_); }

    void Prepare(CURL* curl) override {
        watch_.emplace(curl, limits_);
        SetHttpOptions(curl, address_, headers_, limits_, errorBuffer_, *watch_);
        // Set after SetHttpOptions so that this value holds: a redirect is already an answer, and
        // its target need not be reached.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &StopAtStatusLine);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answered_);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RefuseBody);
    }

    bool Tick() override { return watch_->Check() != 0; }

    After Ended(CURL* curl, CURLcode code) override {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A successful probe normally ends with an error code, because the header callback refused
        // the line. A 404 counts as reachable through flag and status; a refused connection has
        // neither.
        Report(code == CURLE_OK || (answered_ && status > 0));
        return {};
    }

    void Cancelled() override { Report(false); }

private:
    void Report(bool reachable) {
        if (done_) {
            // Moved out and cleared before the call, so the callback runs at most once.
            auto done = std::move(done_);
            done_ = nullptr;
            done(reachable);
        }
    }

    std::string address_;
    NetworkSettings limits_;
    std::function<void(bool)> done_;
    RequestHeaders headers_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::optional<TransferWatch> watch_;
    bool answered_ = false;
};

} // namespace

bool ProbeUrl(std::string_view url, const NetworkSettings& network) {
    bool reachable = false;
    RunAndWait([&](Executor executor) {
        TransferEngine::Shared().Add(
            std::make_unique<ProbeTransfer>(url, network, [&reachable, executor](bool answer) {
                // The result is written in the executor's job rather than directly by the
                // transfer, so it is set before the wait ends.
                executor([&reachable, answer] { reachable = answer; });
            }));
    });
    return reachable;
}

} // namespace bidmoor
