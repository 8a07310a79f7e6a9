#pragma once
// The related keywords dialog apart from its widgets: the running state and the status line,
// the titles list and the word report, the insertion lock, and the tasks of its searches. The
// dialog calls Start and Stop on its own thread and shows what an observer is told of; the
// command line and the tests use it as it is.

#include "base/messages.h"
#include "listings/hot_items_list_data.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "research/related_search.h"
#include "research/related_search_tasks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bidmoor {

// Told that something changed; called on whichever thread changed it, once per change, and must
// not block (the dialog marks it and refreshes on its own thread).
class RelatedSearchObserver {
public:
    virtual ~RelatedSearchObserver() = default;
    // The running state, the status line or the finished page count changed.
    virtual void RelatedStateChanged() = 0;
    // A new word report is ready (TakeReport), or the report was emptied.
    virtual void RelatedReportChanged() = 0;
};

// The word report of a search, as the statistics handed it over.
struct RelatedReport {
    std::uint64_t search = 0;           // the search it belongs to; 0 for the empty report
    std::vector<WordStatistic> entries; // in order of first appearance
    // The entries as report rows, as the report list shows them once sorted.
    std::vector<QueryReportRow> SortedRows() const { return RelatedReportRows(entries); }
};

// Start, Stop, StopStatistics, WaitUntilDone and the destructor are called on one thread, the
// owner's (the GUI thread in the desktop program); the rest from any thread.
class RelatedKeywordsSearch {
public:
    // `messages` shows the end messages and the empty keyword message; null shows none. The
    // end messages come from the search's tasks: Show must not block there.
    explicit RelatedKeywordsSearch(NetworkSettings network, Messages* messages = nullptr);
    // Stops every search and waits for its tasks: quickly, since their transfers are cancelled
    // and no task waits for the owner's thread.
    ~RelatedKeywordsSearch();
    RelatedKeywordsSearch(const RelatedKeywordsSearch&) = delete;
    RelatedKeywordsSearch& operator=(const RelatedKeywordsSearch&) = delete;

    // `observer` may be null; it must stay valid until it is replaced or this object is gone.
    void SetObserver(RelatedSearchObserver* observer);
    // Where each probe page is copied; unset, "table.txt" in the working directory.
    void SetProbeCopyFile(std::string path);
    // The engine of the searches started from now on (it must outlive this object); unset, the
    // program's.
    void SetEngine(TransferEngine* engine) { engine_ = engine; }
    // Result pages the searches started from now on read at most ([research] max_pages).
    void SetMaxPages(long long pages) { maxPages_ = pages; }

    enum class StartResult {
        Started,
        EmptyKeyword, // "Please input a keyword to search for !" was shown; lists unchanged
        Running,      // a search runs: nothing done (the search button stops it instead)
    };
    // The search button when idle: the status line shows "Preparing New Search"; an empty edit
    // (no character at all; blanks are a keyword) is refused. Otherwise the previous search's
    // statistics are stopped and waited for, both lists are emptied, "Total Words :" is 0, the
    // finished pages 0, the state running, and a driver starts for `keywordEdit` (trimmed by the
    // driver) on `site`.
    StartResult Start(const std::string& keywordEdit, const MarketplaceSite& site);
    // The search button while running: "No Search Detected" and idle at once; the search's
    // tasks are stopped and their transfers cancelled, and the driver tells the user that the
    // search was stopped. The statistics of the rows found so far still run.
    void Stop();
    // Stops the statistics of the last search and waits for them (they never wait for the
    // owner's thread). Start does this before it empties the lists.
    void StopStatistics();

    bool IsRunning() const { return running_.load(); }
    std::string StatusText() const;
    long long PagesFinished() const { return pagesFinished_.load(); }
    // The current search's probe page count when above the most pages read (only the first
    // of them are read); 0 otherwise.
    long long PagesClaimed() const { return pagesClaimed_.load(); }
    // The most pages the current search reads; valid while PagesClaimed() is not 0.
    long long MaxPages() const { return maxPages_; }
    // The number of the current search, counted from 1; 0 before the first.
    std::uint64_t CurrentSearch() const { return search_.load(); }

    // The titles list's rows: the dialog's results list shows them, the pages insert into them
    // under InsertLock().
    HotItemsListData& Titles() { return titles_; }
    const HotItemsListData& Titles() const { return titles_; }
    std::mutex& InsertLock() { return insertLock_; }

    // The last word report handed over (empty after Start).
    RelatedReport TakeReport() const;
    // "Total Words :": the number of entries of the last report; 0 after Start.
    long TotalWords() const;

    // A driver or the statistics still run.
    bool Busy() const;
    // Blocks until every driver and the statistics have ended (the command line and tests).
    void WaitUntilDone();
    // The driver of the last search; null before the first.
    const RelatedSearchDriver* LastDriver() const;

private:
    class SearchOwner;
    friend class SearchOwner;

    bool Current(std::uint64_t search) const { return search_.load() == search; }
    // Only for the current search: idle, "No Search Detected".
    void ReturnToIdle(std::uint64_t search);
    // A finished page of `search`: counted, and shown while the search runs.
    void CountPage(std::uint64_t search, long long pageCount);
    // The probe page of `search` claimed more pages than are read.
    void LimitPages(std::uint64_t search, long long claimed);
    void NotifyState();
    void NotifyReport();
    void StartStatistics(std::uint64_t search);
    void TakeReportRows(std::uint64_t search, const std::vector<WordStatistic>& entries);
    // Releases the searches whose tasks have ended; under mutex_.
    void ReapFinished();

    NetworkSettings network_;
    Messages* messages_;
    std::string probeCopyFile_ = kProbeCopyFile;
    TransferEngine* engine_ = nullptr;
    long long maxPages_ = ResearchSettings{}.maxPages;

    std::atomic<std::uint64_t> search_{0};
    std::atomic<bool> running_{false};
    std::atomic<long long> pagesFinished_{0};
    std::atomic<long long> pagesClaimed_{0};

    HotItemsListData titles_;
    // Shared by the pages; Start empties the titles under it, so no row of an earlier search
    // lands in the new list.
    std::mutex insertLock_;

    mutable std::mutex mutex_; // the status, the report, the searches
    std::string status_ = kNoSearchDetectedText;
    RelatedReport report_;
    // Held while the observer is told, so that it may read the state meanwhile.
    std::mutex observerMutex_;
    RelatedSearchObserver* observer_ = nullptr;
    // Every search whose tasks may still run; the last one is the current. A search is released
    // once its driver and its statistics have ended.
    struct Search {
        std::unique_ptr<SearchOwner> owner;
        std::unique_ptr<RelatedSearchDriver> driver;
        std::unique_ptr<RelatedStatistics> statistics;
    };
    std::vector<Search> searches_;
};

} // namespace bidmoor
