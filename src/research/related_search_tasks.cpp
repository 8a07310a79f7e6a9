#include "research/related_search_tasks.h"

#include "net/page_fetch.h"
#include "pages/related_cuts.h"
#include "text/search.h"

#include <new>
#include <utility>

namespace bidmoor {

namespace {

// Pages are read with a read buffer of this size.
constexpr std::size_t kRelatedReadBuffer = 6000;

} // namespace

// --- Result page ------------------------------------------------------------------------------

RelatedPageLoad::~RelatedPageLoad() {
    StopAndWait();
}

bool RelatedPageLoad::KeepGoing() const {
    return owner_ != nullptr && owner_->IsRunning() && !Stopping();
}

void RelatedPageLoad::Run() {
    if (owner_ == nullptr || site_ == nullptr || titles_ == nullptr || !KeepGoing()) {
        return;
    }
    began_ = true;
    if (!prefetched_.empty()) {
        const std::string text = std::move(prefetched_);
        TakePage(text);
        return;
    }
    FetchOptions options;
    options.readBufferSize = kRelatedReadBuffer;
    // A page broken off midway gives no rows: its last listing may be cut anywhere.
    options.failurePolicy = FailurePolicy::DiscardAll;
    options.stopToken = stopToken();
    Connection connection(network_, engine_);
    // By its id, so that a stop also takes a transfer still queued off the engine at once.
    const TransferId id = FetchPageAsync(connection, pageUrl_, std::move(options), StepExecutor(),
                                         [this](FetchResult page) {
                                             if (page.aborted) {
                                                 abandoned_ = true;
                                                 return;
                                             }
                                             TakePage(page.text);
                                         });
    TransferEngine* engine = &connection.engine();
    cancel_.emplace(stopToken(), [engine, id] { engine->Cancel(id); });
}

void RelatedPageLoad::TakePage(std::string_view text) {
    if (text.empty()) {
        return;
    }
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

void RelatedPageLoad::Insert(std::vector<HotItemRow>&& rows) {
    if (rows.empty()) {
        return;
    }
    // The page's rows one after the other at this page's own count, in one hold of the lock:
    // every page of the search shares it.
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

void RelatedPageLoad::Finish() {
    cancel_.reset();
    // A page that failed, had no listing or threw counts as finished all the same; one the stop
    // took away does not.
    counted_ = began_ && !abandoned_;
    // The driver is told however the count went, so that its search always ends.
    try {
        if (counted_) {
            owner_->CountFinishedPage(pageCount_);
        }
    } catch (...) {
        if (onEnded_) {
            onEnded_();
        }
        throw;
    }
    if (onEnded_) {
        onEnded_();
    }
}

// --- Driver -----------------------------------------------------------------------------------

RelatedSearchDriver::~RelatedSearchDriver() {
    StopAndWait();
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
    stopPages_.emplace(stopToken(), [this] { StopPages(); });
    FetchOptions options;
    options.readBufferSize = kRelatedReadBuffer;
    options.copyToFile = probeCopyFile_;
    // A probe page broken off midway counts as empty, as one that never came.
    options.failurePolicy = FailurePolicy::DiscardAll;
    Connection connection(network_, engine_);
    Fetch(connection, RelatedProbeUrl(site_, keyword_), std::move(options),
          [this](FetchResult probe) { TakeProbe(std::move(probe)); });
}

void RelatedSearchDriver::TakeProbe(FetchResult probe) {
    // Stopped while the probe page came in: whatever of it came is not read.
    if (probe.aborted || SearchStopped()) {
        ending_.store(Ending::Stopped);
        Say(kRelatedStoppedText);
        return;
    }
    const std::optional<long long> count = probe.text.empty() ? 0 : RelatedPageCount(probe.text);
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
    Executor after;
    {
        const std::lock_guard lock(pagesMutex_);
        pageCount_ = *count;
        probeText_ = std::move(probe.text);
        afterPages_ = StepExecutor();
        after = StartPages();
    }
    if (after) {
        after([this] { EndPages(); });
    }
}

Executor RelatedSearchDriver::StartPages() {
    if (!SearchStopped()) {
        try {
            while (pagesRunning_ < kMostPagesAtOnce && nextPage_ < pageCount_) {
                StartPage();
            }
        } catch (const std::bad_alloc&) {
            // Memory ran out: the pages not requested yet are given up, and the search ends.
            nextPage_ = pageCount_;
        }
    }
    return pagesRunning_ == 0 ? std::exchange(afterPages_, nullptr) : Executor{};
}

void RelatedSearchDriver::StartPage() {
    const long long page = nextPage_;
    auto load = std::make_unique<RelatedPageLoad>();
    load->SetPageUrl(RelatedPageUrl(site_, keyword_, page));
    load->SetPageCount(pageCount_);
    if (page == 0) {
        load->SetPrefetchedText(std::move(probeText_));
    }
    load->SetSite(&site_);
    load->SetTitles(titles_, insertLock_);
    load->SetFilter(filter_);
    load->SetOwner(owner_);
    load->SetNetwork(network_);
    load->SetEngine(engine_);
    load->SetOnEnded([this] { PageEnded(); });
    // A probe page claiming millions of pages: the ended ones go as the later ones come.
    if (pages_.size() >= 2 * static_cast<std::size_t>(kMostPagesAtOnce)) {
        std::erase_if(pages_, [](const auto& ended) { return ended->Finished(); });
    }
    pages_.push_back(std::move(load));
    ++nextPage_;
    ++pagesRunning_;
    pagesStarted_.fetch_add(1);
    pages_.back()->Start();
}

void RelatedSearchDriver::PageEnded() {
    Executor after;
    {
        const std::lock_guard lock(pagesMutex_);
        --pagesRunning_;
        after = StartPages();
    }
    if (after) {
        after([this] { EndPages(); });
    }
}

void RelatedSearchDriver::StopPages() {
    const std::lock_guard lock(pagesMutex_);
    for (const auto& page : pages_) {
        page->Stop();
    }
}

void RelatedSearchDriver::EndPages() {
    if (SearchStopped()) {
        ending_.store(Ending::Stopped);
        Say(kRelatedStoppedText);
        StartStatisticsIfRows();
        return;
    }
    ending_.store(Ending::Finished);
    StartStatisticsIfRows();
    if (owner_->IsRunning()) {
        Say(kRelatedFinishedText);
        owner_->ReturnToIdle();
    }
}

// --- Statistics -------------------------------------------------------------------------------

RelatedStatistics::~RelatedStatistics() {
    StopAndWait();
}

void RelatedStatistics::Run() {
    if (!rows_ && !sharedRows_) {
        return;
    }
    WordStatistics statistics;
    const auto add = [&](const ListingRow& row) {
        if (Stopping()) {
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
