#include "hotitems/category_query.h"

#include "pages/listings_index.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bidmoor {

CategoryQuery::~CategoryQuery() {
    // The steps use this object's members to their end.
    StopAndWait();
}

bool CategoryQuery::QueryRuns() const {
    if (Stopping()) {
        return false;
    }
    if (queryRunning_) {
        return queryRunning_();
    }
    return services_->QueryRunning();
}

void CategoryQuery::Run() {
    if (query_ == nullptr || services_ == nullptr || results_ == nullptr) {
        return;
    }
    site_ = &services_->Site(query_->site);
    // The driver has waited for the index's ready event; it is not written afterwards.
    const ListingsIndex& index = services_->ListingsIndexOf(query_->site);
    addresses_ = ListingAddresses(index.pageText(), categoryKey_, site_->listingsHost(),
                                  site_->domainSuffix());
    keywords_.emplace(query_->criteria.keywords);
    {
        const std::lock_guard lock(mutex_);
        walks_.resize(addresses_.size());
        for (std::size_t i = 0; i < addresses_.size(); ++i) {
            walks_[i].walk.emplace(addresses_[i], query_->pageDepth);
        }
    }
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
        if (!QueryRuns()) {
            return;
        }
        FetchPage(i, addresses_[i]);
    }
}

void CategoryQuery::FetchPage(std::size_t address, const std::string& url) {
    // A page that fails gives what was read before the failure: its rows up to the break.
    Fetch(connection_, url, {},
          [this, address](const FetchResult& result) { Read(address, result); });
}

void CategoryQuery::Read(std::size_t address, const FetchResult& result) {
    if (!QueryRuns()) {
        return;
    }
    ListingPage page = CutListingPage(*site_, result.text);
    Pending read;
    ListingWalkHooks hooks;
    hooks.queryRunning = [this] { return QueryRuns(); };
    hooks.item = [&](ListingRow&& item) {
        if (KeepListing(item, query_->criteria, *keywords_)) {
            read.rows.push_back(MakeHotItemRow(std::move(item)));
        }
    };
    hooks.searchedPage = [&read] { read.searchedAfter.push_back(read.rows.size()); };
    // Only this address's steps use its walk, one after the other; the list of walks is not
    // resized after Run().
    Address& walked = walks_[address];
    std::optional<std::string> next = walked.walk->Read(std::move(page), hooks);

    long searched = 0;
    {
        const std::lock_guard lock(mutex_);
        Pending& pending = walked.pending;
        const std::size_t before = pending.rows.size();
        for (const std::size_t after : read.searchedAfter) {
            pending.searchedAfter.push_back(before + after);
        }
        std::move(read.rows.begin(), read.rows.end(), std::back_inserter(pending.rows));
        walked.ended = !next;
        searched = PutInOrder();
    }
    // Outside the lock: the count is shown by the main window.
    for (long i = 0; i < searched; ++i) {
        services_->AddSearchedPage();
    }
    if (next) {
        FetchPage(address, *next);
    }
}

long CategoryQuery::PutInOrder() {
    long searched = 0;
    while (nextInOrder_ < walks_.size()) {
        Address& address = walks_[nextInOrder_];
        searched += Put(address.pending);
        if (!address.ended) {
            break;
        }
        ++nextInOrder_;
    }
    return searched;
}

long CategoryQuery::Put(Pending& pending) {
    long searched = 0;
    std::size_t row = 0;
    const auto insert = [&](std::size_t end) {
        std::unique_lock<std::mutex> lock;
        if (insertLock_ != nullptr) {
            lock = std::unique_lock(*insertLock_);
        }
        for (; row < end; ++row) {
            if (!QueryRuns()) {
                return false;
            }
            // Each row at this category's own count, that is after all its earlier ones.
            results_->InsertRow(rowsAdded_, std::move(pending.rows[row]));
            ++rowsAdded_;
        }
        return true;
    };
    bool running = true;
    for (const std::size_t after : pending.searchedAfter) {
        running = insert(after);
        if (!running) {
            break;
        }
        ++searched;
    }
    if (running) {
        insert(pending.rows.size());
    }
    pending.rows.clear();
    pending.searchedAfter.clear();
    return searched;
}

void CategoryQuery::Finish() {
    if (onFinished_) {
        onFinished_();
    }
}

} // namespace bidmoor
