#pragma once
// What the page fetch, the probe and the FTP download share in setting up a libcurl transfer.
// Internal to src/net: nothing outside it includes this header.

#include "marketplace/settings.h"
#include "net/transfer_engine.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bidmoor {

// libcurl's global set-up, done once whichever transfer comes first.
void GlobalInit();

// The two request header lines of every GET. Replacing "Accept" also drops libcurl's own
// "Accept: */*"; libcurl sends no User-Agent unless told, so ours is the only one.
class RequestHeaders {
public:
    RequestHeaders() {
        list_ = curl_slist_append(list_, "Accept: text/plain, text/html, text/htm");
        list_ = curl_slist_append(list_, "User-Agent: HTML Get Sample");
    }
    ~RequestHeaders() { curl_slist_free_all(list_); }
    RequestHeaders(const RequestHeaders&) = delete;
    RequestHeaders& operator=(const RequestHeaders&) = delete;
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// A time-out of the settings, within the range every transfer keeps to.
long ClampedSeconds(long seconds);

// [network] max_page_mb in bytes, within its range.
curl_off_t PageLimitBytes(const NetworkSettings& network);

// Watches one transfer for the rules libcurl does not keep itself: no byte for the stall time
// (libcurl's low-speed limit averages over several seconds, so it sees a stall late) and a body
// larger than the page limit (a server may send no length). Says why it stopped the transfer.
class TransferWatch {
public:
    using Clock = std::chrono::steady_clock;

    TransferWatch(CURL* curl, const NetworkSettings& network)
        : curl_(curl), stall_(std::chrono::seconds(ClampedSeconds(network.stallTimeoutSeconds))),
          stallSeconds_(ClampedSeconds(network.stallTimeoutSeconds)),
          maxPageMb_(std::clamp(network.maxPageMb, kMinPageMb, kMaxPageMb)),
          limit_(PageLimitBytes(network)) {}

    // Any byte of the answer, head or body.
    void Arrived() { lastByte_ = Clock::now(); }

    // False once the body passes the page limit.
    bool AcceptBody(std::size_t bytes) {
        Arrived();
        body_ += static_cast<curl_off_t>(bytes);
        if (body_ > limit_) {
            TooLarge();
            return false;
        }
        return true;
    }

    // libcurl calls this at least once a second while the transfer runs; nonzero ends it.
    int Check() {
        if (!requestSent_) {
            // Connecting is the connect time-out's business; the stall clock starts once the
            // request has gone out.
            curl_off_t pretransfer = 0;
            curl_easy_getinfo(curl_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            if (pretransfer <= 0) {
                return 0;
            }
            requestSent_ = true;
            lastByte_ = std::max(lastByte_, Clock::now());
        }
        if (Clock::now() - lastByte_ >= stall_) {
            reason_ = "No data received for " + std::to_string(stallSeconds_) +
                      " s ([network] stall_timeout)";
            return 1;
        }
        return 0;
    }

    void TooLarge() {
        reason_ = "Larger than " + std::to_string(maxPageMb_) + " MB ([network] max_page_mb)";
    }

    curl_off_t limit() const { return limit_; }

    // Empty unless the watch ended the transfer.
    const std::string& reason() const { return reason_; }

private:
    CURL* curl_;
    Clock::duration stall_;
    long stallSeconds_;
    long maxPageMb_;
    curl_off_t limit_;
    curl_off_t body_ = 0;
    bool requestSent_ = false;
    Clock::time_point lastByte_{};
    std::string reason_;
};

// Options shared by the fetch, the probe and the FTP download: direct connections only, no
// signals (we run on worker threads), and limits so that no server can hold a worker for ever.
void SetTransportOptions(CURL* curl, const NetworkSettings& network, char* errorBuffer,
                         TransferWatch& watch);

// The password of "scheme://user:password@host...", or nothing.
std::string_view UrlPassword(std::string_view url);

// `text` with every occurrence of `secret` replaced by "***".
std::string WithoutSecret(std::string text, std::string_view secret);

// Why a transfer failed: our own reason when the watch ended it, else libcurl's.
std::string FailureText(CURLcode code, const char* buffer, TransferWatch& watch);

// The transport options, and a GET of `url` with our request headers that follows redirects.
void SetHttpOptions(CURL* curl, const std::string& url, const RequestHeaders& headers,
                    const NetworkSettings& network, char* errorBuffer, TransferWatch& watch);

// One transfer run by the engine, on the engine's thread from Prepare to its end.
class EngineTransfer {
public:
    virtual ~EngineTransfer() = default;

    // "scheme://host:port" of the address: the key of the per-host bound.
    virtual std::string HostKey() const = 0;
    // Sets the options of a fresh easy handle.
    virtual void Prepare(CURL* curl) = 0;
    // Runs a few times a second while the transfer runs: true ends it (stall, stop token).
    virtual bool Tick() = 0;
    // Its caller has stopped it: a queued transfer is then cancelled without being started.
    virtual bool Stopped() const { return false; }

    struct After {
        bool retry = false;                 // queue it again after `delay`
        std::chrono::milliseconds delay{0}; // how long the server asked us to wait
        bool backOff = false;               // the server is overloaded: halve its bound
    };
    // The transfer ended with `code` (CURLE_ABORTED_BY_CALLBACK when Tick ended it). Unless it
    // asks for a retry, it reports its outcome here.
    virtual After Ended(CURL* curl, CURLcode code) = 0;
    // Cancelled, queued or running, or the engine is going: reports an aborted outcome.
    virtual void Cancelled() = 0;
};

// Runs `start(executor)`, which adds a transfer whose outcome job goes to that executor, and
// runs the job on the calling thread once it arrives: the blocking form of every transfer.
void RunAndWait(const std::function<void(Executor executor)>& start);

} // namespace bidmoor
