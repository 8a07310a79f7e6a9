#include "research/related_search_tasks.h"

#include "net/page_fetch.h"
#include "pages/related_cuts.h"
#include "text/search.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace bidmoor {

namespace {

// Pages are read with a read buffer of this size.
constexpr std::size_t kRelatedReadBuffer = 6000;

} // namespace

// --- Page worker ------------------------------------------------------------------------------

RelatedPageLoad::~RelatedPageLoad() {
    Wait();
}

bool RelatedPageLoad::KeepGoing() const {
    return owner_ != nullptr && owner_->IsRunning() && (stop_ == nullptr || !stop_->load());
}

void RelatedPageLoad::Run() {
    if (owner_ == nullptr || site_ == nullptr || titles_ == nullptr || !KeepGoing()) {
        return;
    }
    std::string text = std::move(prefetched_);
    if (text.empty()) {
        std::unique_ptr<Connection> own;
        Connection* connection = connection_;
        if (connection == nullptr) {
            own = std::make_unique<Connection>(network_);
            connection = own.get();
        }
        FetchOptions options;
        options.readBufferSize = kRelatedReadBuffer;
        options.stop = [this] { return !KeepGoing(); };
        // A page broken off midway gives no rows: its last listing may be cut anywhere.
        options.failurePolicy = FailurePolicy::DiscardAll;
        FetchResult page = PageFetch(*connection, pageUrl_, options);
        if (!page.aborted) {
            text = std::move(page.text);
        }
    }
    if (!text.empty()) {
        std::vector<HotItemRow> accepted;
        RelatedPageHooks hooks;
        hooks.keepGoing = [this] { return KeepGoing(); };
        hooks.offer = [this, &accepted](ListingRow&& listing) {
            if (AcceptRelatedListing(listing, filter_)) {
                accepted.push_back(MakeHotItemRow(std::move(listing)));
            }
        };
        ParseRelatedPage(*site_, text, hooks);
        Insert(std::move(accepted));
    }
    // A page that failed, was abandoned or had no listing counts as finished all the same.
    counted_ = true;
    owner_->CountFinishedPage(pageCount_);
}

void RelatedPageLoad::Insert(std::vector<HotItemRow>&& rows) {
    if (rows.empty()) {
        return;
    }
    // The page's rows one after the other at this worker's own count, in one hold of the lock:
    // hundreds of workers share it.
    std::unique_lock<std::mutex> lock;
    if (insertLock_ != nullptr) {
        lock = std::unique_lock(*insertLock_);
    }
    // Looked at again under the lock: a new search empties the list under it, so a row of an
    // ended search never lands in the new one's list.
    if (!KeepGoing()) {
        return;
    }
    for (HotItemRow& row : rows) {
        titles_->InsertRow(rowsInserted_, std::move(row));
        ++rowsInserted_;
    }
}

// --- Driver -----------------------------------------------------------------------------------

RelatedSearchDriver::RelatedSearchDriver(std::chrono::milliseconds runningPoll)
    : runningPoll_(runningPoll) {}

RelatedSearchDriver::~RelatedSearchDriver() {
    Wait();
}

void RelatedSearchDriver::SetKeyword(std::string_view keyword) {
    keyword_ = Trimmed(keyword);
}

void RelatedSearchDriver::Say(const char* text) {
    if (messages_ == nullptr) {
        return;
    }
    Message message;
    message.text = text;
    message.title = kRelatedMessageTitle;
    messages_->Show(message);
}

void RelatedSearchDriver::StartStatisticsIfRows() {
    if (owner_->TitlesRowCount() > 0) {
        owner_->StartStatistics();
    }
}

void RelatedSearchDriver::Run() {
    if (owner_ == nullptr || titles_ == nullptr) {
        ending_.store(Ending::Stopped);
        return;
    }
    Connection connection(network_);
    FetchOptions options;
    options.readBufferSize = kRelatedReadBuffer;
    options.stop = [this] { return !owner_->IsRunning(); };
    options.copyToFile = probeCopyFile_;
    // A probe page broken off midway counts as empty, as one that never came.
    options.failurePolicy = FailurePolicy::DiscardAll;
    FetchResult probePage = PageFetch(connection, RelatedProbeUrl(site_, keyword_), options);
    const std::string probe = std::move(probePage.text);

    if (probePage.aborted) {
        ending_.store(Ending::Stopped);
        Say(kRelatedStoppedText);
        return;
    }
    const std::optional<long long> count = probe.empty() ? 0 : RelatedPageCount(probe);
    if (!count || *count <= 0) {
        // An empty probe page (its fetch failed) ends as a page without results: the dialog
        // returns to idle rather than waiting for the user.
        ending_.store(Ending::NoResults);
        if (owner_->IsRunning()) {
            Say(kRelatedNoResultsText);
            owner_->ReturnToIdle();
        }
        return;
    }
    pageCount_ = *count;
    RunPages(probe);
}

void RelatedSearchDriver::RunPages(const std::string& probeText) {
    const long long count = pageCount_;
    std::atomic<long long> next{0};
    const auto runner = [this, count, &next, &probeText] {
        // A connection of its own for every runner, kept for keep-alive from page to page.
        Connection connection(network_);
        for (;;) {
            if (stop_.load() || !owner_->IsRunning()) {
                return;
            }
            const long long page = next.fetch_add(1);
            if (page >= count) {
                return;
            }
            pagesStarted_.fetch_add(1);
            RelatedPageLoad worker;
            worker.SetPageUrl(RelatedPageUrl(site_, keyword_, page));
            worker.SetPageCount(count);
            if (page == 0) {
                worker.SetPrefetchedText(probeText);
            }
            worker.SetSite(&site_);
            worker.SetTitles(titles_, insertLock_);
            worker.SetFilter(filter_);
            worker.SetOwner(owner_);
            worker.SetStop(&stop_);
            worker.SetConnection(&connection);
            worker.SetNetwork(network_);
            worker.RunHere();
            const std::lock_guard lock(pageMutex_);
            pageFinished_.notify_all();
        }
    };

    // At most max_parallel pages in flight, whatever the probe page claims.
    const long long wanted = std::clamp<long long>(network_.maxParallel, 1, count);
    std::vector<std::thread> runners;
    runners.reserve(static_cast<std::size_t>(wanted));
    for (long long i = 0; i < wanted; ++i) {
        try {
            runners.emplace_back(runner);
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones running share the pages.
            break;
        }
    }
    runners_ = static_cast<long long>(runners.size());
    if (runners.empty()) {
        runner();
    }

    {
        std::unique_lock lock(pageMutex_);
        while (owner_->IsRunning() && !owner_->AllPagesFinished()) {
            pageFinished_.wait_for(lock, runningPoll_);
        }
    }
    const bool stopped = !owner_->IsRunning();
    // The runners take no further page, and the pages still loading end at their next line.
    stop_.store(true);
    if (stopped) {
        ending_.store(Ending::Stopped);
        Say(kRelatedStoppedText);
        StartStatisticsIfRows();
    } else {
        ending_.store(Ending::Finished);
        StartStatisticsIfRows();
        if (owner_->IsRunning()) {
            Say(kRelatedFinishedText);
            owner_->ReturnToIdle();
        }
    }
    for (std::thread& thread : runners) {
        thread.join();
    }
}

// --- Statistics -------------------------------------------------------------------------------

RelatedStatistics::~RelatedStatistics() {
    Wait();
}

void RelatedStatistics::Run() {
    if (!rows_ && !sharedRows_) {
        return;
    }
    WordStatistics statistics;
    const auto add = [&](const ListingRow& row) {
        if (stop_.load()) {
            stopped_ = true;
            return false;
        }
        statistics.Add(row.title, row.bids);
        return true;
    };
    if (sharedRows_) {
        for (const SharedHotItemRow& row : sharedRows_()) {
            if (!add(row->listing)) {
                return;
            }
        }
    } else {
        for (const ListingRow& row : rows_()) {
            if (!add(row)) {
                return;
            }
        }
    }
    entries_ = statistics.entries();
    if (owner_ != nullptr) {
        owner_->ReportRows(entries_);
    }
}

} // namespace bidmoor
