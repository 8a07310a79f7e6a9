#pragma once
// The main window's trees and lists as the views a load fills.

#include "app/load_controller.h"

namespace bidmoor {

class CAuctionsListCtrl;
class CCategoryTree;
class CKeywordListCtrl;
class CSitesListCtrl;
class CWholesaleItemsTree;

class MainWindowLoadViews final : public LoadViews {
public:
    struct Views {
        CCategoryTree* usaTree = nullptr;
        CCategoryTree* ukTree = nullptr;
        CKeywordListCtrl* usaKeywords = nullptr;
        CKeywordListCtrl* ukKeywords = nullptr;
        CAuctionsListCtrl* usaAuctions = nullptr;
        CAuctionsListCtrl* ukAuctions = nullptr;
        CWholesaleItemsTree* wholesaleTree = nullptr;
        CSitesListCtrl* sitesList = nullptr;
    };

    // Every view must be given and outlive the binding.
    explicit MainWindowLoadViews(const Views& views) : views_(views) {}

    CCategoryTreeData& KeywordTree(SiteId site) override;
    TreeFillSink* KeywordTreeView(SiteId site) override;
    KeywordListSink* KeywordList(SiteId site) override;
    CCategoryTreeData& WholesaleTree() override;
    TreeFillSink* WholesaleTreeView() override;
    // GUI thread.
    void EmptyKeywordTree(SiteId site) override;
    void EmptyAuctionsList(SiteId site) override;
    void EmptyWholesaleTree() override;

private:
    CCategoryTree* Tree(SiteId site) const;

    Views views_;
};

} // namespace bidmoor
