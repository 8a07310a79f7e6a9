#pragma once
// The sample marketplace: both marketplace sites, the vendor's web server and the suggestion
// service on one loopback port, told apart by the Host header.

#include "banner_pictures.h"
#include "sample_catalog.h"
#include "sample_search.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bidmoor::sample {

class HttpServer;
class SampleContent;
struct HttpRequest;
struct HttpReply;

// A deliberately broken answer for chosen requests.
struct Fault {
    std::string host; // e.g. "www.vendor.localhost"; empty: any host
    std::string path; // e.g. "/CategoryListUSA2.txt", matched against the path or the whole
                      // target; empty: any path
    enum class Kind {
        ErrorStatus,  // the status with a small HTML body
        ResetMidBody, // headers with the full length, part of the body, then a reset
        StallBody,    // headers and part of the body, then silence until the server stops
        NoAnswer,     // the request is read and never answered
        CutShort,     // a whole answer whose body is only the first half of the page
        Busy,         // 429 with "Retry-After: retryAfter" the first time a target is asked for,
                      // the normal answer after that
    } kind = Kind::ErrorStatus;
    int status = 500;
    int retryAfter = 1; // seconds, for Busy
};

struct SampleOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 0; // 0: a free port
    unsigned seed = 1;
    int size = 1;         // 1: the normal sample; larger sizes scale categories and suppliers
    int listingRows = 25; // rows on every category listing page
    int searchRows = kSearchRowsPerPage; // rows on every search result page
    // The watch items' prices and bids grow with every request of their pages.
    bool changingItems = false;
    // Every answer waits this long before it goes out (a far server, for the benchmarks).
    int latencyMs = 0;
    std::vector<Fault> faults;
};

// The vendor's FTP account, when one runs beside the server.
struct FtpInfo {
    std::string host; // "127.0.0.1:PORT"
    std::string user;
    std::string password;
};

class SampleServer {
public:
    explicit SampleServer(SampleOptions options);
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // Binds, makes the content for the bound port and starts serving.
    bool Start();
    int Port() const;
    void Stop();

    // A settings file that points the program at this server.
    std::string SettingsIni(const FtpInfo* ftp = nullptr) const;
    bool WriteSettings(const std::string& path, const FtpInfo* ftp = nullptr) const;

    // Thread-safe; takes effect from the next request.
    void AddFault(Fault fault);
    void ClearFaults();

    // Serves `list` as the banner list from now on, in place of the one made from the seed.
    void SetBannerList(std::string list);

    // "HOST PATH" of every request so far, the host without its port.
    std::vector<std::string> RequestLog() const;
    // The most requests being answered at once so far (from the request read to its answer
    // going out), and starting that count again.
    int MaxInFlight() const { return maxInFlight_.load(); }
    void ResetMaxInFlight() { maxInFlight_.store(inFlight_.load()); }

private:
    HttpReply Handle(const HttpRequest& request);
    HttpReply Answer(const HttpRequest& request);
    HttpReply Route(const HttpRequest& request) const;
    // The page of a watch item (sample_item_pages.h), counting its requests; nothing for others.
    std::optional<std::string> WatchItemPage(Site site, const std::string& target) const;

    SampleOptions options_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<SampleContent> content_;
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    std::vector<std::string> log_;
    std::set<std::string> busyAnswered_; // host and target of the Busy answers given
    std::optional<std::string> bannerList_;
    // Requests so far of each watch item's page, per site.
    mutable std::map<std::pair<int, long long>, int> itemRequests_;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

// Parses "HOST/PATH=KIND[:STATUS]" (KIND one of status, reset, stall, noanswer, cut; "*" as HOST or
// PATH matches anything). False when the text is not of that form.
bool ParseFault(std::string_view text, Fault& fault);

} // namespace bidmoor::sample
