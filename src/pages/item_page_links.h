#pragma once
// The results list's commands that open a page linked from an item's own page: the item page is
// fetched on a short thread of its own and the link found in it is opened in the browser.

#include "base/worker_thread.h"
#include "net/page_fetch.h"

#include <functional>
#include <string>
#include <string_view>

namespace bidmoor {

enum class ItemPageLinkKind { BidHistory, SellersOtherItems, Feedback };

// The address of the link on an item page, with every "amp;" removed; empty when its marker is
// not on the page (a page that failed to arrive, for instance), so that nothing is opened.
std::string FindItemPageLink(std::string_view page, ItemPageLinkKind kind);

// The item number of an item address: from just after the first "&item=" up to the next "&",
// or to the end; empty without "&item=".
std::string ItemNumberOf(std::string_view itemUrl);

class CItemPageLinkThread final : public WorkerThread {
public:
    using Fetch = std::function<FetchResult(std::string_view url)>;
    using Open = std::function<void(const std::string& address)>;

    ~CItemPageLinkThread() override;

    void SetItemUrl(std::string url) { itemUrl_ = std::move(url); }
    void SetKind(ItemPageLinkKind kind) { kind_ = kind; }
    // The main window page fetch.
    void SetFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    // Opens the link found (in the browser).
    void SetOpen(Open open) { open_ = std::move(open); }

    // After the work: the link opened, empty when none was found.
    const std::string& link() const { return link_; }

protected:
    void Run() override;
    std::string_view WorkerName() const override { return "item page link command"; }

private:
    std::string itemUrl_;
    ItemPageLinkKind kind_ = ItemPageLinkKind::BidHistory;
    Fetch fetch_;
    Open open_;
    std::string link_;
};

} // namespace bidmoor
