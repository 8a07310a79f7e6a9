#pragma once
// The tasks of a related keywords search: the driver, which reads the probe page and requests the
// result pages; the task of one result page; and the statistics, which turn the titles list into
// the word report. All of them run in steps on the task pool and never wait for one another.

#include "base/messages.h"
#include "base/task.h"
#include "listings/hot_item_criteria.h"
#include "listings/hot_items_list_data.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/connection.h"
#include "research/related_search.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace bidmoor {

// One result page: its text (the probe page's for page 0, else fetched through the engine), every
// listing that passes the acceptance rule inserted into the titles list under the lock that the
// pages of the search share, at this page's own count of rows inserted; then, in its finish, the
// page counts as finished, also when it could not be fetched, had no listing or threw. Stopping
// the page cancels its transfer; one still waiting for room is never sent.
class RelatedPageLoad final : public Task {
public:
    RelatedPageLoad() = default;
    ~RelatedPageLoad() override;

    void SetPageUrl(std::string url) { pageUrl_ = std::move(url); }
    void SetPageCount(long long count) { pageCount_ = count; }
    // Page 0 only: the probe page's text, parsed instead of fetching the page again.
    void SetPrefetchedText(std::string text) { prefetched_ = std::move(text); }
    // The search's site record; must outlive the page.
    void SetSite(const MarketplaceSite* site) { site_ = site; }
    void SetTitles(HotItemsResults* titles, std::mutex* insertLock) {
        titles_ = titles;
        insertLock_ = insertLock;
    }
    void SetFilter(const HotItemCriteria& filter) { filter_ = filter; }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }
    // The limits of the page's transfer, and the engine it runs on (null: the program's).
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    void SetEngine(TransferEngine* engine) { engine_ = engine; }
    // Called once the page has ended and was counted, on whichever thread ended it.
    void SetOnEnded(std::function<void()> ended) { onEnded_ = std::move(ended); }

    // Set when the page has ended, however it ended.
    bool done() const { return Finished(); }
    // Whether the page was counted as finished: not when the search had ended before the page
    // began, nor when the stop cancelled its transfer.
    bool counted() const { return counted_; }

protected:
    void Run() override;
    void Finish() override;
    std::string_view TaskName() const override { return "related keywords page"; }

private:
    bool KeepGoing() const;
    void TakePage(std::string_view text);
    void Insert(std::vector<HotItemRow>&& rows);

    std::string pageUrl_;
    long long pageCount_ = 0;
    std::string prefetched_;
    const MarketplaceSite* site_ = nullptr;
    HotItemsResults* titles_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    HotItemCriteria filter_ = RelatedFilter();
    RelatedSearchOwner* owner_ = nullptr;
    NetworkSettings network_;
    TransferEngine* engine_ = nullptr;
    std::function<void()> onEnded_;

    long rowsInserted_ = 0;
    bool began_ = false;
    bool abandoned_ = false;
    bool counted_ = false;
};

// The driver of one search: the probe page (copied to "table.txt"), its page count, then every
// result page requested at once, each a RelatedPageLoad (the engine bounds what is in flight);
// once the last page has ended, the statistics and the end message. Stopping the driver stops
// every page of the search.
class RelatedSearchDriver final : public Task {
public:
    // Pages requested at once at most: beyond this many, a further page is requested as one
    // ends, so that a probe page claiming millions of pages holds bounded memory.
    static constexpr long long kMostPagesAtOnce = 4096;

    RelatedSearchDriver() = default;
    // Stops the search and waits for it, and with it for every page.
    ~RelatedSearchDriver() override;

    // Leading and trailing white space are removed.
    void SetKeyword(std::string_view keyword);
    // The site selected when the search started.
    void SetSite(const MarketplaceSite& site) { site_ = site; }
    // The titles list and the lock that the pages share for inserting into it.
    void SetTitles(HotItemsResults* titles, std::mutex* insertLock) {
        titles_ = titles;
        insertLock_ = insertLock;
    }
    // Unset: more than 0 bids (RelatedFilter).
    void SetFilter(const HotItemCriteria& filter) { filter_ = filter; }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }
    // Where the end messages go; null shows none. Never blocks the driver: a window's messages
    // are shown on its own thread.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // The limits of every transfer of the search.
    void SetNetwork(const NetworkSettings& network) { network_ = network; }
    // The engine the transfers run on; null: the program's.
    void SetEngine(TransferEngine* engine) { engine_ = engine; }
    // Where the probe page's copy goes; unset, "table.txt" in the working directory.
    void SetProbeCopyFile(std::string path) { probeCopyFile_ = std::move(path); }
    // Result pages read at most ([research] max_pages); a larger count of the probe page reads
    // only the first ones, and the owner is told.
    void SetMaxPages(long long pages) { maxPages_ = std::max(1LL, pages); }

    enum class Ending {
        Running,   // not ended yet
        NoResults, // empty probe page, no page count, a count of 0 or one that does not fit
        Stopped,   // stopped by the user (during the probe page or the result pages)
        Finished,  // every page done
    };
    Ending ending() const { return ending_.load(); }
    const std::string& keyword() const { return keyword_; }
    // The result pages read: the probe page's page count up to the most read; valid once the
    // driver has ended (0 when refused).
    long long pageCount() const { return pageCount_; }
    // The probe page's own page count, above pageCount() when it was cut to the most read.
    long long claimedPageCount() const { return claimedPageCount_; }
    // Result pages requested; valid once the driver has ended.
    long long pagesStarted() const { return pagesStarted_.load(); }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "related keywords search"; }

private:
    void Say(const char* text);
    bool SearchStopped() const { return Stopping() || !owner_->IsRunning(); }
    void TakeProbe(FetchResult probe);
    // The pages to start and, once no page runs any more, the step after them.
    struct NextPages {
        std::vector<RelatedPageLoad*> pages;
        Executor after;
    };
    // Under pagesMutex_: makes the pages up to the bound.
    NextPages MakePages();
    RelatedPageLoad* MakePage();
    void Go(NextPages next);
    void PageEnded();
    void StopPages();
    void EndPages();
    void StartStatisticsIfRows();

    std::string keyword_;
    MarketplaceSite site_{SiteId::USA, SiteSettings{}};
    HotItemsResults* titles_ = nullptr;
    std::mutex* insertLock_ = nullptr;
    HotItemCriteria filter_ = RelatedFilter();
    RelatedSearchOwner* owner_ = nullptr;
    Messages* messages_ = nullptr;
    NetworkSettings network_;
    TransferEngine* engine_ = nullptr;
    std::string probeCopyFile_ = kProbeCopyFile;
    long long maxPages_ = ResearchSettings{}.maxPages;

    long long pageCount_ = 0;
    long long claimedPageCount_ = 0;
    std::atomic<long long> pagesStarted_{0};
    std::atomic<Ending> ending_{Ending::Running};

    std::mutex pagesMutex_; // the pages and their counts
    std::string probeText_;
    std::vector<std::unique_ptr<RelatedPageLoad>> pages_;
    long long nextPage_ = 0;
    long long pagesRunning_ = 0;
    // The step after the last page; taken before the first page starts, so that the driver
    // lasts as long as its pages.
    Executor afterPages_;
    // Stops the pages when the driver is stopped; goes before them.
    std::optional<std::stop_callback<std::function<void()>>> stopPages_;
};

// The statistics: the word statistics of the titles' listings (a word of four or more
// characters, told apart without regard to case, in order of first appearance), handed to the
// owner's report in one call. Parts of the list are counted in steps side by side. Stopped, the
// statistics end at their next row and report nothing.
class RelatedStatistics final : public Task {
public:
    using RowsSource = std::function<std::vector<ListingRow>()>;
    using SharedRowsSource = std::function<std::vector<SharedHotItemRow>()>;

    // Rows counted in one step.
    static constexpr std::size_t kRowsPerPart = 4096;

    ~RelatedStatistics() override;

    // The titles list's listings in list order; read once, in the task's first step.
    void SetRows(RowsSource rows) { rows_ = std::move(rows); }
    // The same as the list's own rows, which are not copied (takes the place of SetRows).
    void SetSharedRows(SharedRowsSource rows) { sharedRows_ = std::move(rows); }
    void SetOwner(RelatedSearchOwner* owner) { owner_ = owner; }

    // Valid once the task has ended.
    const std::vector<WordStatistic>& entries() const { return entries_; }
    bool stopped() const { return stopped_.load(); }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "related keywords statistics"; }

private:
    void CountPart(std::size_t part);
    // Once every part is counted: the parts put together in list order, handed to the owner.
    void Report();

    RowsSource rows_;
    SharedRowsSource sharedRows_;
    RelatedSearchOwner* owner_ = nullptr;
    std::vector<SharedHotItemRow> shared_;
    std::vector<ListingRow> plain_;
    std::size_t rowCount_ = 0;
    // Each part's entries in its own order of first appearance.
    std::vector<std::vector<WordStatistic>> partial_;
    std::atomic<long> partsLeft_{0};
    std::vector<WordStatistic> entries_;
    std::atomic<bool> stopped_{false};
};

} // namespace bidmoor
