#pragma once
// The results list's commands that open a page linked from an item's own page: the item page is
// fetched by a short task on the pool and the link found in it is opened in the browser.

#include "base/task.h"
#include "net/connection.h"
#include "net/page_fetch.h"
#include "pages/item_page_links.h"

#include <functional>
#include <string>
#include <string_view>

namespace bidmoor {

class ItemPageLinkOpener final : public Task {
public:
    using Open = std::function<void(const std::string& address)>;

    ~ItemPageLinkOpener() override;

    void SetItemUrl(std::string url) { itemUrl_ = std::move(url); }
    void SetKind(ItemPageLinkKind kind) { kind_ = kind; }
    // The connection the item page is fetched on (the main window's), with `options`; it must
    // outlive the task.
    void SetConnection(Connection* connection, FetchOptions options = {}) {
        connection_ = connection;
        options_ = std::move(options);
    }
    // Opens the link found (in the browser). Not called once stopped.
    void SetOpen(Open open) { open_ = std::move(open); }

    // After the task: the link opened, empty when none was found.
    const std::string& link() const { return link_; }

protected:
    void Run() override;
    std::string_view TaskName() const override { return "item page link command"; }

private:
    std::string itemUrl_;
    ItemPageLinkKind kind_ = ItemPageLinkKind::BidHistory;
    Connection* connection_ = nullptr;
    FetchOptions options_;
    Open open_;
    std::string link_;
};

} // namespace bidmoor
