#pragma once
// The threads of a related keywords search: the driver, which reads the probe page and runs the
// result pages; the page worker of one result page; and the statistics worker, which turns the
// titles list into the word report.

#include "base/messages.h"
#include "base/worker_thread.h"
#include "listings/hot_item_criteria.h"
#include "listings/hot_items_list_data.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/connection.h"
#include "research/related_search.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

// The page worker of one result page: its page text (the probe page's for page 0, else fetched),
// every listing that passes the acceptance rule inserted into the titles list under the lock
// that the workers of the search share, at this worker's own count of rows inserted; then the
// page counts as finished, also when it could not be fetched or had no listing.
class RelatedPageLoad : public WorkerThread {
public:
    RelatedPageLoad() = default;
    ~RelatedPageLoad() override;

    void SetPageUrl(std::string url) { pageUrl_ = std::move(url); }
    void SetPageCount(long long count) { pageCount_ = count; }
    // Page 0 only: the probe page's text, parsed instead of fetching the page again.
    void SetPrefetchedText(std::string text) { prefetched_ = std::move(text); }
    // The search's site record; must outlive the worker.
    void SetSite(const MarketplaceSite* site) { site_ = site; }
    void SetTitles(HotItemsResults* titles, std::mutex* insertLock) {
        titles_ = titles;
        insertLock_ = insertLock;
    }
    void SetFilter(const HotItemCriteria& filter) { filter_ = filter; }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }
    // The driver's stop flag for the workers still running once the search is over.
    void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }
    // The connection to fetch on (a runner of the driver lends its own); unset, the worker makes
    // one of its own with these limits.
    void SetConnection(Connection* connection) { connection_ = connection; }
    void SetNetwork(const NetworkSettings& network) { network_ = network; }

    // Set when the worker has ended, however it ended.
    bool done() const { return done_.load(); }
    // Whether the page was counted as finished (not when the search had ended before it began).
    bool counted() const { return counted_; }

protected:
    void Run() override;
    void Finish() override { done_.store(true); }
    std::string_view WorkerName() const override { return "related keywords page worker"; }

private:
    bool KeepGoing() const;
    void Insert(std::vector<HotItemRow>&& rows);

    std::string pageUrl_;
    long long pageCount_ = 0;
    std::string prefetched_;
    const MarketplaceSite* site_ = nullptr;
    HotItemsResults* titles_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    HotItemCriteria filter_ = RelatedFilter();
    RelatedSearchOwner* owner_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    Connection* connection_ = nullptr;
    NetworkSettings network_;

    long rowsInserted_ = 0;
    bool counted_ = false;
    std::atomic<bool> done_{false};
};

// The driver of one search: the probe page (copied to "table.txt"), its page count, then every
// result page through page workers, at most `[network] max_parallel` at once, each runner with a
// connection of its own; then the statistics and the end message.
class RelatedSearchDriver : public WorkerThread {
public:
    // How often the driver looks at the running flag while pages load (it is told at once when a
    // page finishes).
    static constexpr std::chrono::milliseconds kRunningPoll{20};

    explicit RelatedSearchDriver(std::chrono::milliseconds runningPoll = kRunningPoll);
    // Waits for the driver's thread, and with it for every page worker.
    ~RelatedSearchDriver() override;

    // Leading and trailing white space are removed.
    void SetKeyword(std::string_view keyword);
    // The site selected when the search started.
    void SetSite(const MarketplaceSite& site) { site_ = site; }
    // The titles list and the lock that the page workers share for inserting into it.
    void SetTitles(HotItemsResults* titles, std::mutex* insertLock) {
        titles_ = titles;
        insertLock_ = insertLock;
    }
    // Unset: more than 0 bids (RelatedFilter).
    void SetFilter(const HotItemCriteria& filter) { filter_ = filter; }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }
    // Where the end messages go; null shows none.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The limits of every connection, and max_parallel.
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    // Where the probe page's copy goes; unset, "table.txt" in the working directory.
    void SetProbeCopyFile(std::string path) { probeCopyFile_ = std::move(path); }

    enum class Ending {
        Running,   // not ended yet
        NoResults, // empty probe page, no page count, a count of 0 or one that does not fit
        Stopped,   // stopped by the user (during the probe page or the result pages)
        Finished,  // every page done
    };
    Ending ending() const { return ending_.load(); }
    const std::string& keyword() const { return keyword_; }
    // The probe page's page count; valid once the driver has ended (0 when refused).
    long long pageCount() const { return pageCount_; }
    // Page workers run; valid once the driver has ended.
    long long pagesStarted() const { return pagesStarted_.load(); }
    // The most runner threads that ran at once.
    long long runners() const { return runners_; }

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "related keywords search"; }

private:
    void Say(const char* text);
    void RunPages(const std::string& probeText);
    void StartStatisticsIfRows();

    std::chrono::milliseconds runningPoll_;
    std::string keyword_;
    MarketplaceSite site_{SiteId::USA, SiteSettings{}};
    HotItemsResults* titles_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    HotItemCriteria filter_ = RelatedFilter();
    RelatedSearchOwner* owner_ = nullptr;
    Messages* messages_ = nullptr;
    NetworkSettings network_;
    std::string probeCopyFile_ = kProbeCopyFile;

    long long pageCount_ = 0;
    long long runners_ = 0;
    std::atomic<long long> pagesStarted_{0};
    // Set once the search is over, for the page workers still running.
    std::atomic<bool> stop_{false};
    std::mutex pageMutex_;
    std::condition_variable pageFinished_;
    std::atomic<Ending> ending_{Ending::Running};
};

// The statistics worker: the word statistics of the titles' listings (a word of four or more
// characters, told apart without regard to case, in order of first appearance), handed to the
// owner's report in one call.
class RelatedStatistics : public WorkerThread {
public:
    using RowsSource = std::function<std::vector<ListingRow>()>;

    ~RelatedStatistics() override;

    using SharedRowsSource = std::function<std::vector<SharedHotItemRow>()>;

    // The titles list's listings in list order; read once on the worker's thread.
    void SetRows(RowsSource rows) { rows_ = std::move(rows); }
    // The same as the list's own rows, which are not copied (takes the place of SetRows).
    void SetSharedRows(SharedRowsSource rows) { sharedRows_ = std::move(rows); }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }
    // Ends the computation at its next row; nothing is reported then.
    void RequestStop() { stop_.store(true); }

    // Valid once the worker has ended.
    const std::vector<WordStatistic>& entries() const { return entries_; }
    bool stopped() const { return stopped_; }

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "related keywords statistics"; }

private:
    RowsSource rows_;
    SharedRowsSource sharedRows_;
    RelatedSearchOwner* owner_ = nullptr;
    std::atomic<bool> stop_{false};
    std::vector<WordStatistic> entries_;
    bool stopped_ = false;
};

} // namespace bidmoor
