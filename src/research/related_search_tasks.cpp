#include "research/related_search_tasks.h"

#include "net/page_fetch.h"
#include "pages/related_cuts.h"
#include "text/search.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>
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
    Connection connection(network_, engine_);
    Fetch(connection, pageUrl_, std::move(options), [this](FetchResult page) {
        if (page.aborted) {
            abandoned_ = true;
            return;
        }
        TakePage(page.text);
    });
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
    // A probe page may claim any count: only the first pages are read, and the user is told.
    claimedPageCount_ = *count;
    if (*count > maxPages_) {
        owner_->LimitPages(*count, maxPages_);
    }
    NextPages next;
    {
        const std::lock_guard lock(pagesMutex_);
        pageCount_ = std::min(*count, maxPages_);
        probeText_ = std::move(probe.text);
        afterPages_ = StepExecutor();
        next = MakePages();
    }
    Go(std::move(next));
}

RelatedSearchDriver::NextPages RelatedSearchDriver::MakePages() {
    NextPages next;
    if (!SearchStopped()) {
        try {
            while (pagesRunning_ < kMostPagesAtOnce && nextPage_ < pageCount_) {
                next.pages.push_back(MakePage());
            }
        } catch (const std::bad_alloc&) {
            // Memory ran out: the pages not requested yet are given up, and the search ends.
            nextPage_ = pageCount_;
        }
    }
    if (pagesRunning_ == 0) {
        next.after = std::exchange(afterPages_, nullptr);
    }
    return next;
}

void RelatedSearchDriver::Go(NextPages next) {
    // Started outside the lock, which the pages that end meanwhile take.
    for (RelatedPageLoad* page : next.pages) {
        page->Start();
    }
    if (next.after) {
        next.after([this] { EndPages(); });
    }
}

RelatedPageLoad* RelatedSearchDriver::MakePage() {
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
    return pages_.back().get();
}

void RelatedSearchDriver::PageEnded() {
    NextPages next;
    {
        const std::lock_guard lock(pagesMutex_);
        --pagesRunning_;
        next = MakePages();
    }
    Go(std::move(next));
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
    if (sharedRows_) {
        shared_ = sharedRows_();
        rowCount_ = shared_.size();
    } else if (rows_) {
        plain_ = rows_();
        rowCount_ = plain_.size();
    } else {
        return;
    }
    // Parts of the rows counted side by side, then put together in list order: a word's entry
    // is the one of the first part that has it, so the result is that of one pass.
    const std::size_t parts =
        std::max<std::size_t>(1, (rowCount_ + kRowsPerPart - 1) / kRowsPerPart);
    partial_.resize(parts);
    partsLeft_.store(static_cast<long>(parts));
    for (std::size_t part = 1; part < parts; ++part) {
        Then([this, part] { CountPart(part); });
    }
    CountPart(0);
}

void RelatedStatistics::CountPart(std::size_t part) {
    const std::size_t end = std::min(rowCount_, (part + 1) * kRowsPerPart);
    WordStatistics statistics;
    for (std::size_t row = part * kRowsPerPart; row < end; ++row) {
        if (Stopping()) {
            stopped_.store(true);
            break;
        }
        const ListingRow& listing = shared_.empty() ? plain_[row] : shared_[row]->listing;
        statistics.Add(listing.title, listing.bids);
    }
    partial_[part] = statistics.entries();
    if (partsLeft_.fetch_sub(1) == 1) {
        Report();
    }
}

void RelatedStatistics::Report() {
    if (stopped_.load()) {
        return;
    }
    std::unordered_map<std::string, std::size_t> byWord;
    for (std::vector<WordStatistic>& part : partial_) {
        for (WordStatistic& entry : part) {
            const auto [found, added] = byWord.try_emplace(UpperCased(entry.word), entries_.size());
            if (added) {
                entries_.push_back(std::move(entry));
            } else {
                WordStatistic& first = entries_[found->second];
                first.occurrences += entry.occurrences;
                // Bids are summed as one pass sums them, up to the largest sum.
                first.bidSum = entry.bidSum > 0 && first.bidSum > LLONG_MAX - entry.bidSum
                                   ? LLONG_MAX
                                   : first.bidSum + entry.bidSum;
            }
        }
        part = {};
    }
    if (owner_ != nullptr) {
        owner_->ReportRows(entries_);
    }
}

} // namespace bidmoor
