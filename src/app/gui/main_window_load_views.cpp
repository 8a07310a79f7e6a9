/*
 * Gives a load the widgets it fills, choosing the USA widget for SiteId::USA and the UK one for
 * any other site. Each tree is handed out twice, as its data and as the sink that fills it, so
 * both views of it come from one widget. The Empty methods clear those widgets and keep the
 * pointers.
 */
#include "app/gui/main_window_load_views.h"

#include "keywords/gui/auctions_list.h"
#include "keywords/gui/category_tree.h"
#include "keywords/gui/keyword_list.h"
#include "wholesale/gui/sites_list.h"
#include "wholesale/gui/wholesale_tree.h"

namespace bidmoor {

KeywordTreeView* MainWindowLoadViews::Tree(SiteId site) const {
    return site == SiteId::USA ? views_.usaTree : views_.ukTree;
}

CategoryTreeData& MainWindowLoadViews::KeywordTree(SiteId site) {
    return Tree(site)->Data();
}

TreeFillSink* MainWindowLoadViews::KeywordTreeSink(SiteId site) {
    return Tree(site);
}

KeywordListSink* MainWindowLoadViews::KeywordList(SiteId site) {
    return site == SiteId::USA ? views_.usaKeywords : views_.ukKeywords;
}

CategoryTreeData& MainWindowLoadViews::WholesaleTree() {
    return views_.wholesaleTree->Data();
}

TreeFillSink* MainWindowLoadViews::WholesaleTreeSink() {
    return views_.wholesaleTree;
}

void MainWindowLoadViews::EmptyKeywordTree(SiteId site) {
    // The list refers to the tree's records: it is emptied first.
    (site == SiteId::USA ? views_.usaKeywords : views_.ukKeywords)->Clear();
    Tree(site)->DeleteAllKeywordItems();
}

void MainWindowLoadViews::EmptyAuctionsList(SiteId site) {
    (site == SiteId::USA ? views_.usaAuctions : views_.ukAuctions)->DeleteAllRows();
}

void MainWindowLoadViews::EmptyWholesaleTree() {
    // The sites list goes first, the same order as in EmptyKeywordTree: list, then tree.
    views_.sitesList->Clear();
    views_.wholesaleTree->Release();
}

} // namespace bidmoor
