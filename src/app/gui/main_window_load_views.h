#pragma once
// The main window's trees and lists as the views a load fills.

#include "app/load_controller.h"

namespace bidmoor {

class AuctionsListView;
class KeywordTreeView;
class KeywordListView;
class SitesListView;
class WholesaleTreeView;

class MainWindowLoadViews final : public LoadViews {
public:
    struct Views {
        KeywordTreeView* usaTree = nullptr;
        KeywordTreeView* ukTree = nullptr;
        KeywordListView* usaKeywords = nullptr;
        KeywordListView* ukKeywords = nullptr;
        AuctionsListView* usaAuctions = nullptr;
        AuctionsListView* ukAuctions = nullptr;
        WholesaleTreeView* wholesaleTree = nullptr;
        SitesListView* sitesList = nullptr;
    };

    // Every view must be given and outlive the binding.
    explicit MainWindowLoadViews(const Views& views) : views_(views) {}

    CategoryTreeData& KeywordTree(SiteId site) override;
    TreeFillSink* KeywordTreeSink(SiteId site) override;
    KeywordListSink* KeywordList(SiteId site) override;
    CategoryTreeData& WholesaleTree() override;
    TreeFillSink* WholesaleTreeSink() override;
    // GUI thread.
    void EmptyKeywordTree(SiteId site) override;
    void EmptyAuctionsList(SiteId site) override;
    void EmptyWholesaleTree() override;

private:
    KeywordTreeView* Tree(SiteId site) const;

    Views views_;
};

} // namespace bidmoor
