#pragma once
// Item pages on a scripted loopback server: each item number answers its page, and an item can
// be held, so that its page arrives only when the test releases it.

#include "support/raw_http_server.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace bidmoor::test {

class ItemPageServer {
public:
    ItemPageServer();
    // Releases every held page first, so that no answer is left waiting.
    ~ItemPageServer();

    // The item host of the settings: "http://127.0.0.1:<port>".
    std::string ItemHost() const;
    void SetPage(const std::string& itemNumber, std::string page);
    // The n-th request of the item answers the n-th page, the last one from then on.
    void SetPages(const std::string& itemNumber, std::vector<std::string> pages);
    // The item's page is held from its next request until Release.
    void Hold(const std::string& itemNumber);
    void Release(const std::string& itemNumber);
    // The item's page has been asked for and is being held.
    bool IsHeld(const std::string& itemNumber) const;
    // Blocks until the item's page has been asked for and is being held; false after 20 s.
    bool WaitHeld(const std::string& itemNumber);
    // Blocks until `count` pages have been asked for; false after 20 s.
    bool WaitRequests(std::size_t count);
    // The item numbers asked for, in order.
    std::vector<std::string> Requested() const;
    // The targets of the requests, in order.
    std::vector<std::string> Targets() const;

private:
    test::RawReply Answer(const std::string& request);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<std::string>> pages_;
    std::map<std::string, std::size_t> asked_;
    std::set<std::string> held_;
    std::set<std::string> waiting_;
    std::vector<std::string> requested_;
    std::vector<std::string> targets_;
    bool closing_ = false;
    RawHttpServer server_;
};

// Polls `done` until it holds; false after 20 s.
template <typename Predicate> bool WaitFor(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace bidmoor::test
