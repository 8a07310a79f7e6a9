/*
 * Builds the loader tasks of a load, binds each to the services, its ticket and the views it
 * fills, and runs them. Start-up and refresh hand all five loaders to the services, which hold
 * them; the Run methods run a single loader on the calling thread instead. The ticket always comes
 * from the protocol first, because the loaders are given it before they start.
 */
#include "app/load_controller.h"

#include "keywords/auctions_counter.h"
#include "wholesale/wholesale_load.h"

namespace bidmoor {

LoadController::LoadController(HeadlessServices& services, LoadViews& views)
    : services_(services), views_(views) {}

std::unique_ptr<KeywordsLoad> LoadController::MakeKeywordLoader(SiteId site, LoadTicket load) {
    auto loader = std::make_unique<KeywordsLoad>(site);
    loader->SetServices(&services_);
    loader->SetLoadTicket(load);
    loader->SetTree(&views_.KeywordTree(site));
    loader->SetTreeSink(views_.KeywordTreeSink(site));
    loader->SetKeywordListSink(views_.KeywordList(site));
    loader->SetNetwork(services_.settings().network);
    return loader;
}

std::unique_ptr<AuctionsCounter> LoadController::MakeAuctionsCounter(SiteId site, LoadTicket load) {
    auto counter = std::make_unique<AuctionsCounter>(services_, site);
    counter->SetLoadTicket(load);
    counter->SetAuctionsList(services_.AuctionsList(site));
    return counter;
}

std::unique_ptr<WholesaleLoad> LoadController::MakeWholesaleLoader(LoadTicket load) {
    auto loader = std::make_unique<WholesaleLoad>();
    loader->SetServices(&services_);
    loader->SetLoadTicket(load);
    loader->SetTree(&views_.WholesaleTree());
    loader->SetTreeSink(views_.WholesaleTreeSink());
    loader->SetNetwork(services_.settings().network);
    return loader;
}

void LoadController::Start(std::unique_ptr<Task> task) {
    task->Start();
    services_.Adopt(std::move(task));
}

// These five and the two listings page tasks make up the seven counts of a load. If a loader is
// added or removed, LoadProtocol::kTasksPerLoad must change with it, or the load completes too
// early or never.
void LoadController::StartLoaders(LoadTicket load) {
    services_.ReleaseFinishedWorkers();
    Start(MakeKeywordLoader(SiteId::UK, load));
    Start(MakeKeywordLoader(SiteId::USA, load));
    Start(MakeAuctionsCounter(SiteId::USA, load));
    Start(MakeAuctionsCounter(SiteId::UK, load));
    Start(MakeWholesaleLoader(load));
}

LoadTicket LoadController::StartInitialLoad() {
    // The ticket first: the listings page workers count toward it.
    const LoadTicket load = services_.Protocol().BeginLoad(0);
    services_.StartListingsPages(load);
    StartLoaders(load);
    return load;
}

// Claiming the busy flag comes first, so of two refreshes at the same time only one gets to empty
// the views. The flag is also set from construction on, so a refresh before the first load is
// refused.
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
        // The views are emptied before the rows go, so that no list is left showing rows that have
        // been deleted.
        views_.EmptyKeywordTree(site);
        views_.EmptyAuctionsList(site);
        services_.AuctionsList(site).DeleteAllRows();
    }
    views_.EmptyWholesaleTree();
}

// A load completes at seven counts, so a single loader's one count leaves it open: do not wait for
// load completion after this call.
bool LoadController::RunKeywordLoader(SiteId site) {
    const auto loader = MakeKeywordLoader(site, services_.Protocol().BeginLoad(0));
    loader->RunHere();
    return !loader->Failed();
}

bool LoadController::RunAuctionsCounter(SiteId site) {
    const LoadTicket load = services_.Protocol().BeginLoad(0);
    services_.StartListingsPages(load);
    const auto counter = MakeAuctionsCounter(site, load);
    counter->RunHere();
    return !counter->Failed();
}

bool LoadController::RunWholesaleLoader() {
    const auto loader = MakeWholesaleLoader(services_.Protocol().BeginLoad(0));
    loader->RunHere();
    return !loader->Failed();
}

} // namespace bidmoor
