/*
 * Answers each request with the page scripted for the item number in its target, and logs targets
 * and items as they come in. One mutex guards all the state and one condition variable signals its
 * changes. A held item parks its request inside Answer until Release or the destructor wakes it,
 * while tests block on the same variable to see how far requests have come.
 */
#include "support/item_page_server.h"

#include <algorithm>

namespace bidmoor::test {

namespace {

constexpr std::string_view kItemParameter = "item=";
constexpr auto kLongest = std::chrono::seconds(20);

// The request line's target.
std::string Target(const std::string& request) {
    // For "GET /p?item=42 HTTP/1.1" this is "/p?item=42", the text between the first two spaces.
    const auto start = request.find(' ');
    const auto end = request.find(' ', start + 1);
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : request.substr(start + 1, end - start - 1);
}

} // namespace

ItemPageServer::ItemPageServer()
    : server_([this](const std::string& request) { return Answer(request); }) {}

ItemPageServer::~ItemPageServer() {
    {
        const std::lock_guard lock(mutex_);
        // server_ is the last member and so the first destroyed, after this body: held requests
        // are let go before its destructor runs.
        closing_ = true;
        held_.clear();
    }
    changed_.notify_all();
}

std::string ItemPageServer::ItemHost() const {
    return server_.Url("");
}

void ItemPageServer::SetPage(const std::string& itemNumber, std::string page) {
    SetPages(itemNumber, {std::move(page)});
}

void ItemPageServer::SetPages(const std::string& itemNumber, std::vector<std::string> pages) {
    const std::lock_guard lock(mutex_);
    pages_[itemNumber] = std::move(pages);
    // New pages start again from the first, however often the item was asked for before.
    asked_[itemNumber] = 0;
}

void ItemPageServer::Hold(const std::string& itemNumber) {
    const std::lock_guard lock(mutex_);
    held_.insert(itemNumber);
}

void ItemPageServer::Release(const std::string& itemNumber) {
    {
        const std::lock_guard lock(mutex_);
        held_.erase(itemNumber);
    }
    changed_.notify_all();
}

bool ItemPageServer::IsHeld(const std::string& itemNumber) const {
    const std::lock_guard lock(mutex_);
    return waiting_.count(itemNumber) > 0;
}

bool ItemPageServer::WaitHeld(const std::string& itemNumber) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLongest, [&] { return waiting_.count(itemNumber) > 0; });
}

bool ItemPageServer::WaitRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLongest, [&] { return requested_.size() >= count; });
}

std::vector<std::string> ItemPageServer::Requested() const {
    const std::lock_guard lock(mutex_);
    return requested_;
}

std::vector<std::string> ItemPageServer::Targets() const {
    const std::lock_guard lock(mutex_);
    return targets_;
}

RawReply ItemPageServer::Answer(const std::string& request) {
    const std::string target = Target(request);
    const auto at = target.find(kItemParameter);
    const std::string item =
        at == std::string::npos ? std::string() : target.substr(at + kItemParameter.size());
    std::unique_lock lock(mutex_);
    targets_.push_back(target);
    requested_.push_back(item);
    // Logged and signalled before any hold, so WaitRequests counts held requests too.
    changed_.notify_all();
    if (held_.count(item) > 0) {
        waiting_.insert(item);
        changed_.notify_all();
        // The wait gives up the mutex, so Release and other requests can go on meanwhile.
        changed_.wait(lock, [&] { return closing_ || held_.count(item) == 0; });
        waiting_.erase(item);
    }
    const auto pages = pages_.find(item);
    if (pages == pages_.end() || pages->second.empty()) {
        return {HttpResponse("", "404 Not Found")};
    }
    const std::size_t n = asked_[item]++;
    // With two pages, n = 0, 1, 2 gives pages 0, 1, 1; the empty check above keeps size() - 1 from
    // wrapping.
    return {HttpResponse(pages->second[std::min(n, pages->second.size() - 1)])};
}

} // namespace bidmoor::test
