/*
 * Runs the related keywords search and keeps what the dialog shows of it, while tasks of earlier
 * searches may still be ending. Start raises the search number and starts a driver; the driver,
 * its pages and then the statistics report back through a SearchOwner that carries that number.
 * Each report is compared with the current number under mutex_, and a late one is dropped. Start
 * takes insertLock_ before mutex_ when it needs both. Observers are told after mutex_ is released,
 * because they may read the state through methods that lock it.
 */
#include "research/related_keywords_search.h"

#include <utility>

namespace bidmoor {

// The search owner of one search: every operation acts only while its search is the current one.
class RelatedKeywordsSearch::SearchOwner final : public RelatedSearchOwner {
public:
    SearchOwner(RelatedKeywordsSearch& dialog, std::uint64_t search)
        : dialog_(dialog), search_(search) {}

    // Reads two atomics and takes no lock, so a page can ask while it holds the insertion lock.
    // Both are needed: once search 2 runs, running_ is true again, and only the number tells a
    // page of search 1 to give up.
    bool IsRunning() const override { return dialog_.running_.load() && Current(); }
    long TitlesRowCount() const override { return static_cast<long>(dialog_.titles_.RowCount()); }
    void CountFinishedPage(long long pageCount) override { dialog_.CountPage(search_, pageCount); }
    void LimitPages(long long claimed, long long /*read*/) override {
        dialog_.LimitPages(search_, claimed);
    }
    void StartStatistics() override { dialog_.StartStatistics(search_); }
    void ReturnToIdle() override { dialog_.ReturnToIdle(search_); }
    void ReportRows(const std::vector<WordStatistic>& entries) override {
        dialog_.TakeReportRows(search_, entries);
    }

private:
    bool Current() const { return dialog_.Current(search_); }

    RelatedKeywordsSearch& dialog_;
    std::uint64_t search_;
};

RelatedKeywordsSearch::RelatedKeywordsSearch(NetworkSettings network, Messages* messages)
    : network_(network), messages_(messages) {}

RelatedKeywordsSearch::~RelatedKeywordsSearch() {
    running_.store(false);
    // With the number raised, a driver that is just ending can start no statistics after the loop
    // below has passed: StartStatistics either got in first, and the loop stops them, or finds its
    // search no longer current.
    search_.fetch_add(1);
    {
        const std::lock_guard lock(mutex_);
        for (Search& entry : searches_) {
            entry.driver->Stop();
            if (entry.statistics) {
                entry.statistics->Stop();
            }
        }
    }
    WaitUntilDone();
}

void RelatedKeywordsSearch::SetObserver(RelatedSearchObserver* observer) {
    // Waits for a notification under way, so the old observer is not called once this returns. An
    // observer must not call this from its own callback: the mutex is not recursive.
    const std::lock_guard lock(observerMutex_);
    observer_ = observer;
}

void RelatedKeywordsSearch::SetProbeCopyFile(std::string path) {
    const std::lock_guard lock(mutex_);
    probeCopyFile_ = std::move(path);
}

std::string RelatedKeywordsSearch::StatusText() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

RelatedReport RelatedKeywordsSearch::TakeReport() const {
    const std::lock_guard lock(mutex_);
    return report_;
}

long RelatedKeywordsSearch::TotalWords() const {
    const std::lock_guard lock(mutex_);
    return static_cast<long>(report_.entries.size());
}

void RelatedKeywordsSearch::NotifyState() {
    const std::lock_guard lock(observerMutex_);
    if (observer_ != nullptr) {
        observer_->RelatedStateChanged();
    }
}

void RelatedKeywordsSearch::NotifyReport() {
    const std::lock_guard lock(observerMutex_);
    if (observer_ != nullptr) {
        observer_->RelatedReportChanged();
    }
}

void RelatedKeywordsSearch::CountPage(std::uint64_t search, long long pageCount) {
    {
        // Counted and shown under one hold of the lock, so that the count shown only grows.
        const std::lock_guard lock(mutex_);
        if (!Current(search)) {
            return;
        }
        // fetch_add gives the count before this page: the third page gets 2 back and shows 3.
        const long long finished = pagesFinished_.fetch_add(1) + 1;
        // A page that ends after a stop still counts, but the status line has moved on.
        if (!running_.load()) {
            return;
        }
        status_ = SearchingPagesText(finished, pageCount, pagesClaimed_.load());
    }
    NotifyState();
}

void RelatedKeywordsSearch::LimitPages(std::uint64_t search, long long claimed) {
    {
        const std::lock_guard lock(mutex_);
        if (!Current(search)) {
            return;
        }
        // The driver calls this before it makes the first page, so each count shown has the longer
        // wording: with 500 claimed and 100 read, "Searching 1 of the first 100 of 500 Pages".
        pagesClaimed_.store(claimed);
    }
    NotifyState();
}

void RelatedKeywordsSearch::ReturnToIdle(std::uint64_t search) {
    {
        // The running flag changes under the lock that the page counts take, so that no count
        // is written over the idle status.
        const std::lock_guard lock(mutex_);
        // An earlier search that ends late must not put a newer one to idle.
        if (!Current(search)) {
            return;
        }
        running_.store(false);
        status_ = kNoSearchDetectedText;
    }
    NotifyState();
}

RelatedKeywordsSearch::StartResult RelatedKeywordsSearch::Start(const std::string& keywordEdit,
                                                                const MarketplaceSite& site) {
    if (running_.load()) {
        return StartResult::Running;
    }
    {
        const std::lock_guard lock(mutex_);
        status_ = kPreparingNewSearchText;
    }
    NotifyState();
    if (keywordEdit.empty()) {
        if (messages_ != nullptr) {
            Message message;
            message.text = kRelatedEmptyKeywordText;
            message.title = kRelatedMessageTitle;
            messages_->Show(message);
        }
        return StartResult::EmptyKeyword;
    }

    std::uint64_t search = 0;
    {
        // From here on the earlier searches are no longer current: their tasks change nothing
        // and insert no row (a page looks under the insertion lock) nor count a page.
        const std::lock_guard insert(insertLock_);
        const std::lock_guard lock(mutex_);
        search = search_.fetch_add(1) + 1;
        // Reset under the same hold that raises the number: CountPage checks the number under
        // mutex_, so no page of an earlier search is added to the new count.
        pagesFinished_.store(0);
        pagesClaimed_.store(0);
    }
    // The previous search's statistics read the titles: they end before the lists are emptied.
    StopStatistics();
    {
        const std::lock_guard insert(insertLock_);
        titles_.Empty();
        running_.store(true);
    }
    {
        const std::lock_guard lock(mutex_);
        report_ = RelatedReport{};
        // Done before the new entry is added, which then stands last; Stop, StartStatistics and
        // LastDriver rely on that.
        ReapFinished();
        Search entry;
        entry.owner = std::make_unique<SearchOwner>(*this, search);
        entry.driver = std::make_unique<RelatedSearchDriver>();
        entry.driver->SetKeyword(keywordEdit);
        entry.driver->SetSite(site);
        entry.driver->SetTitles(&titles_, &insertLock_);
        entry.driver->SetFilter(RelatedFilter());
        // The driver is given a plain pointer to the owner. Both are held by unique_ptr, so moving
        // the entry or growing searches_ leaves their addresses as they are.
        entry.driver->SetOwner(entry.owner.get());
        entry.driver->SetMessages(messages_);
        entry.driver->SetNetwork(network_);
        entry.driver->SetEngine(engine_);
        entry.driver->SetProbeCopyFile(probeCopyFile_);
        entry.driver->SetMaxPages(maxPages_);
        searches_.push_back(std::move(entry));
        searches_.back().driver->Start();
    }
    NotifyReport();
    NotifyState();
    return StartResult::Started;
}

void RelatedKeywordsSearch::Stop() {
    {
        const std::lock_guard lock(mutex_);
        // Clearing the flag makes the pages drop rows they have not inserted yet. The search
        // number stays, so the stopped search is still current and its driver can start statistics
        // over the rows already listed.
        running_.store(false);
        status_ = kNoSearchDetectedText;
        if (!searches_.empty()) {
            searches_.back().driver->Stop();
        }
    }
    NotifyState();
}

// The pointers are gathered under mutex_ but waited for without it: the statistics lock it to hand
// over their report, and insertLock_ to read the rows, so a caller must hold neither.
void RelatedKeywordsSearch::StopStatistics() {
    std::vector<RelatedStatistics*> running;
    {
        const std::lock_guard lock(mutex_);
        for (Search& entry : searches_) {
            if (entry.statistics) {
                entry.statistics->Stop();
                running.push_back(entry.statistics.get());
            }
        }
    }
    // Released only under mutex_ once ended, so the pointers stay valid while waited for.
    for (RelatedStatistics* statistics : running) {
        statistics->Wait();
    }
}

void RelatedKeywordsSearch::StartStatistics(std::uint64_t search) {
    {
        const std::lock_guard lock(mutex_);
        if (!Current(search)) {
            return;
        }
        status_ = kCalculatingRelatedText;
        // The current search is the last one started.
        Search* entry = searches_.empty() ? nullptr : &searches_.back();
        if (entry == nullptr || entry->statistics) {
            return;
        }
        auto statistics = std::make_unique<RelatedStatistics>();
        statistics->SetSharedRows([this] {
            // Taken under the insertion lock: the rows as they stand once the pages are over.
            const std::lock_guard insert(insertLock_);
            return titles_.Rows();
        });
        statistics->SetOwner(entry->owner.get());
        entry->statistics = std::move(statistics);
        entry->statistics->Start();
    }
    NotifyState();
}

void RelatedKeywordsSearch::TakeReportRows(std::uint64_t search,
                                           const std::vector<WordStatistic>& entries) {
    {
        const std::lock_guard lock(mutex_);
        if (!Current(search)) {
            return;
        }
        // Number and entries change under one hold, so TakeReport never pairs a report with
        // another search's number.
        report_.search = search;
        report_.entries = entries;
    }
    NotifyReport();
}

bool RelatedKeywordsSearch::Busy() const {
    const std::lock_guard lock(mutex_);
    for (const Search& entry : searches_) {
        if ((entry.driver && !entry.driver->Finished()) ||
            (entry.statistics && !entry.statistics->Finished())) {
            return true;
        }
    }
    return false;
}

void RelatedKeywordsSearch::WaitUntilDone() {
    // A driver starts its statistics before it ends; the drivers first, then the statistics.
    for (;;) {
        // Gathered anew each round: for one search, the first may wait for the driver, the second
        // for the statistics it started, and the third finds nothing and returns. The waiting is
        // done without mutex_, which the tasks lock themselves.
        std::vector<Task*> tasks;
        {
            const std::lock_guard lock(mutex_);
            for (Search& entry : searches_) {
                if (entry.driver && !entry.driver->Finished()) {
                    tasks.push_back(entry.driver.get());
                } else if (entry.statistics && !entry.statistics->Finished()) {
                    tasks.push_back(entry.statistics.get());
                }
            }
        }
        if (tasks.empty()) {
            return;
        }
        for (Task* task : tasks) {
            task->Wait();
        }
    }
}

// The pointer holds until a later Start releases the search in ReapFinished.
const RelatedSearchDriver* RelatedKeywordsSearch::LastDriver() const {
    const std::lock_guard lock(mutex_);
    return searches_.empty() ? nullptr : searches_.back().driver.get();
}

// A search with either task still running is kept whole: both call the owner in the same entry,
// and a running driver may yet start its statistics.
void RelatedKeywordsSearch::ReapFinished() {
    std::erase_if(searches_, [](const Search& entry) {
        return (!entry.driver || entry.driver->Finished()) &&
               (!entry.statistics || entry.statistics->Finished());
    });
}

} // namespace bidmoor
