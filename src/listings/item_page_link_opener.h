#pragma once
// The results list's commands that open a page linked from an item's own page: the item page is
// fetched on a short thread of its own and the link found in it is opened in the browser.

#include "base/worker_thread.h"
#include "net/page_fetch.h"
#include "pages/item_page_links.h"

#include <functional>
#include <string>
#include <string_view>

namespace bidmoor {

class ItemPageLinkOpener final : public WorkerThread {
public:
    using Fetch = std::function<FetchResult(std::string_view url)>;
    using Open = std::function<void(const std::string& address)>;

    ~ItemPageLinkOpener() override;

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
