#include "app/load_controller.h"

#include "keywords/auction_thread.h"
#include "wholesale/wholesale_items_thread.h"

namespace bidmoor {

LoadController::LoadController(HeadlessServices& services, LoadViews& views)
    : services_(services), views_(views) {}

std::unique_ptr<CKeyWordsThread> LoadController::KeywordLoader(SiteId site, LoadTicket load) {
    std::unique_ptr<CKeyWordsThread> loader;
    if (site == SiteId::USA) {
        loader = std::make_unique<CKeyWordsThreadUSA>();
    } else {
        loader = std::make_unique<CKeyWordsThreadUK>();
    }
    loader->SetServices(&services_);
    loader->SetLoadTicket(load);
    loader->SetTree(&views_.KeywordTree(site));
    loader->SetTreeSink(views_.KeywordTreeView(site));
    loader->SetKeywordListSink(views_.KeywordList(site));
    loader->SetNetwork(services_.settings().network);
    return loader;
}

std::unique_ptr<CAuctionThread> LoadController::AuctionsCounter(SiteId site, LoadTicket load) {
    std::unique_ptr<CAuctionThread> counter;
    if (site == SiteId::USA) {
        counter = std::make_unique<CAuctionThreadUSA>(services_);
    } else {
        counter = std::make_unique<CAuctionThreadUK>(services_);
    }
    counter->SetLoadTicket(load);
    counter->SetAuctionsList(services_.AuctionsList(site));
    return counter;
}

std::unique_ptr<CWholesaleItemsThread> LoadController::WholesaleLoader(LoadTicket load) {
    auto loader = std::make_unique<CWholesaleItemsThread>();
    loader->SetServices(&services_);
    loader->SetLoadTicket(load);
    loader->SetTree(&views_.WholesaleTree());
    loader->SetTreeSink(views_.WholesaleTreeView());
    loader->SetNetwork(services_.settings().network);
    return loader;
}

void LoadController::Start(std::unique_ptr<WorkerThread> worker) {
    worker->Start();
    services_.Adopt(std::move(worker));
}

void LoadController::StartLoaders(LoadTicket load) {
    services_.ReleaseFinishedWorkers();
    Start(KeywordLoader(SiteId::UK, load));
    Start(KeywordLoader(SiteId::USA, load));
    Start(AuctionsCounter(SiteId::USA, load));
    Start(AuctionsCounter(SiteId::UK, load));
    Start(WholesaleLoader(load));
}

LoadTicket LoadController::StartInitialLoad() {
    // The ticket first: the listings page workers count toward it.
    const LoadTicket load = services_.Protocol().BeginLoad(0);
    services_.StartListingsPages(load);
    StartLoaders(load);
    return load;
}

bool LoadController::Refresh(const std::function<void()>& beforeLoad) {
    if (!services_.Protocol().TryBeginRefresh()) {
        return false;
    }
    EmptyViews();
    if (beforeLoad) {
        beforeLoad();
    }
    StartLoaders(services_.Protocol().BeginLoad(LoadProtocol::kListingsPageTasks));
    return true;
}

void LoadController::EmptyViews() {
    for (SiteId site : {SiteId::USA, SiteId::UK}) {
        views_.EmptyKeywordTree(site);
        views_.EmptyAuctionsList(site);
        services_.AuctionsList(site).DeleteAllRows();
    }
    views_.EmptyWholesaleTree();
}

bool LoadController::RunKeywordLoader(SiteId site) {
    const auto loader = KeywordLoader(site, services_.Protocol().BeginLoad(0));
    loader->RunHere();
    return !loader->Failed();
}

bool LoadController::RunAuctionsCounter(SiteId site) {
    const LoadTicket load = services_.Protocol().BeginLoad(0);
    services_.StartListingsPages(load);
    const auto counter = AuctionsCounter(site, load);
    counter->RunHere();
    return !counter->Failed();
}

bool LoadController::RunWholesaleLoader() {
    const auto loader = WholesaleLoader(services_.Protocol().BeginLoad(0));
    loader->RunHere();
    return !loader->Failed();
}

} // namespace bidmoor
