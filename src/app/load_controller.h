#pragma once
// The orchestration of a load, shared by the desktop program and the command line: which tasks
// start, in which order, with which trees, views and sinks; the refresh; emptying the views that
// a load fills again. The desktop program binds its main window's views, the command line plain
// trees (HeadlessLoadViews).

#include "app/headless_services.h"
#include "base/category_tree_data.h"
#include "keywords/keywords_load.h"
#include "marketplace/marketplace_site.h"
#include "pages/keyword_tree.h"

#include <functional>
#include <memory>

namespace bidmoor {

class AuctionsCounter;
class WholesaleLoad;

// The trees and lists a load fills.
class LoadViews {
public:
    virtual ~LoadViews() = default;

    // The tree a site's keyword loader fills, the view told once it is complete and the keyword
    // list shown the top list (either may be null).
    virtual CategoryTreeData& KeywordTree(SiteId site) = 0;
    virtual TreeFillSink* KeywordTreeSink(SiteId site) = 0;
    virtual KeywordListSink* KeywordList(SiteId site) = 0;
    // The same of the wholesale loader.
    virtual CategoryTreeData& WholesaleTree() = 0;
    virtual TreeFillSink* WholesaleTreeSink() = 0;

    // Before a refresh (on the GUI thread in the desktop program): each tree goes empty, after
    // the list beside it has dropped the records it shows; the auctions list shows no row.
    virtual void EmptyKeywordTree(SiteId site) = 0;
    virtual void EmptyAuctionsList(SiteId site) = 0;
    virtual void EmptyWholesaleTree() = 0;
};

// Plain trees with no view.
class HeadlessLoadViews final : public LoadViews {
public:
    CategoryTreeData& KeywordTree(SiteId site) override {
        return site == SiteId::USA ? usaTree_ : ukTree_;
    }
    TreeFillSink* KeywordTreeSink(SiteId) override { return nullptr; }
    KeywordListSink* KeywordList(SiteId) override { return nullptr; }
    CategoryTreeData& WholesaleTree() override { return wholesaleTree_; }
    TreeFillSink* WholesaleTreeSink() override { return nullptr; }
    void EmptyKeywordTree(SiteId site) override { KeywordTree(site).DeleteAllKeywordItems(); }
    void EmptyAuctionsList(SiteId) override {}
    void EmptyWholesaleTree() override { wholesaleTree_.DeleteAllKeywordItems(); }

private:
    CategoryTreeData usaTree_;
    CategoryTreeData ukTree_;
    CategoryTreeData wholesaleTree_;
};

class LoadController {
public:
    // `services` and `views` must outlive the controller; so must they every task it started,
    // which the services hold (and stop before `views` go: StopAndWaitWorkers).
    LoadController(HeadlessServices& services, LoadViews& views);
    LoadController(const LoadController&) = delete;
    LoadController& operator=(const LoadController&) = delete;

    // Start-up: a new load, its two listings page tasks (UK, then USA), then its five loaders,
    // each a task on the pool.
    LoadTicket StartInitialLoad();
    // The refresh: false, changing nothing, while a load is running (the caller says so).
    // Otherwise the views are emptied, `beforeLoad` runs (the desktop program's new splash, which
    // the load's completion closes), and a load starts whose two listings page tasks count at once,
    // since the overview pages are not fetched again.
    bool Refresh(const std::function<void()>& beforeLoad = {});
    // Empties what a load fills again: the trees with their lists, the auctions lists and their
    // rows.
    void EmptyViews();

    // One task of a new load, run from the calling thread until it ends, for the command line;
    // false when its work failed (the cause is on standard error). The auctions counter starts
    // the listings page tasks first.
    bool RunKeywordLoader(SiteId site);
    bool RunAuctionsCounter(SiteId site);
    bool RunWholesaleLoader();

private:
    std::unique_ptr<KeywordsLoad> MakeKeywordLoader(SiteId site, LoadTicket load);
    std::unique_ptr<AuctionsCounter> MakeAuctionsCounter(SiteId site, LoadTicket load);
    std::unique_ptr<WholesaleLoad> MakeWholesaleLoader(LoadTicket load);
    // The five loaders of `load` in their order.
    void StartLoaders(LoadTicket load);
    void Start(std::unique_ptr<Task> task);

    HeadlessServices& services_;
    LoadViews& views_;
};

} // namespace bidmoor
