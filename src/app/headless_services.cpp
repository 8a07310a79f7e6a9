/*
 * Joins the load protocol, the shared connection, the two sites' data and the hot item queries
 * behind the interfaces that worker tasks call. Progress, totals and the query state are forwarded
 * to the protocol, while site lookups choose between a USA and a UK member. Tasks are held in one
 * list, from which they are released once ended, or stopped and waited for before the members they
 * use go.
 */
#include "app/headless_services.h"

#include "app/shared_connection_fetch.h"
#include "keywords/listings_page_load.h"

#include <algorithm>
#include <utility>

namespace bidmoor {

namespace {

// A task that was never started counts as ended too, so start a task before adopting it, or the
// next release drops it.
bool Ended(const std::unique_ptr<Task>& task) {
    return !task->Started() || task->Finished();
}

} // namespace

HeadlessServices::HeadlessServices(const Settings& settings, std::string vendorBaseUrl,
                                   MainWindowView* view)
    : settings_(settings), vendorBaseUrl_(std::move(vendorBaseUrl)),
      usa_(SiteId::USA, settings.usa), uk_(SiteId::UK, settings.uk), connection_(settings.network),
      protocol_(view), queries_(*this, hotItems_, settings.network) {
    protocol_.SetOnQueryStop([this] { queries_.StopCurrent(); });
}

HeadlessServices::~HeadlessServices() {
    // Tasks still running use the members below; they end first.
    StopAndWaitWorkers();
}

void HeadlessServices::StopAndWaitWorkers() {
    // All asked first, so that they wind down side by side.
    for (const auto& task : tasks_) {
        task->Stop();
    }
    // Comes before the waits: through the hook set in the constructor it reaches
    // queries_.StopCurrent, so the current query's stop token is set before anything is waited
    // for.
    protocol_.ClearQueryRunning();
    for (const auto& task : tasks_) {
        task->Wait();
    }
    tasks_.clear();
}

void HeadlessServices::StepProgress() {
    protocol_.StepProgress();
}

void HeadlessServices::LoaderFinished(LoadTicket load) {
    protocol_.CountFinishedTask(load);
}

void HeadlessServices::CountFinishedTask(LoadTicket load) {
    protocol_.CountFinishedTask(load);
}

void HeadlessServices::SetTotal(SiteId site, long long total) {
    protocol_.SetTotal(site, total);
}

void HeadlessServices::ResetSearchedPages() {
    protocol_.ResetSearchedPages();
}

void HeadlessServices::AddSearchedPage() {
    protocol_.AddSearchedPage();
}

bool HeadlessServices::QueryRunning() const {
    return protocol_.QueryRunning();
}

void HeadlessServices::SetQueryState(bool running) {
    protocol_.SetQueryState(running);
}

FetchResult HeadlessServices::FetchPage(std::string_view url) {
    return SharedConnectionFetch(connection_, url);
}

ListingsIndex& HeadlessServices::ListingsIndexOf(SiteId site) {
    return site == SiteId::USA ? usaIndex_ : ukIndex_;
}

const MarketplaceSite& HeadlessServices::Site(SiteId site) const {
    return site == SiteId::USA ? usa_ : uk_;
}

AuctionsListData& HeadlessServices::AuctionsList(SiteId site) {
    return site == SiteId::USA ? usaAuctions_ : ukAuctions_;
}

HotItemQueryDriver& HeadlessServices::StartHotItemQuery(const HotItemQuery& query) {
    std::unique_ptr<HotItemQueryDriver> driver = queries_.Start(query);
    // Taken before the move; the driver stays where it is on the heap, so the reference holds even
    // when tasks_ grows.
    HotItemQueryDriver& started = *driver;
    Adopt(std::move(driver));
    return started;
}

void HeadlessServices::StartListingsPages(LoadTicket load) {
    if (listingsStarted_) {
        return; // the overview pages are fetched once per run
    }
    // A later load gets no page tasks from here, so its BeginLoad must count them itself: 2 + 5
    // loaders = 7.
    listingsStarted_ = true;
    for (SiteId site : {SiteId::UK, SiteId::USA}) {
        auto task = std::make_unique<ListingsPageLoad>(*this, site);
        task->SetLoadTicket(load);
        task->Start();
        Adopt(std::move(task));
    }
}

void HeadlessServices::Adopt(std::unique_ptr<Task> task) {
    if (task) {
        tasks_.push_back(std::move(task));
    }
}

bool HeadlessServices::WorkersFinished() const {
    return std::all_of(tasks_.begin(), tasks_.end(), Ended);
}

void HeadlessServices::ReleaseFinishedWorkers() {
    std::erase_if(tasks_, Ended);
}

// The ticket is read once, so a load begun later does not lengthen the wait. Before the first load
// it is 0 and the call returns at once.
void HeadlessServices::WaitForLoadComplete() {
    protocol_.WaitForLoadComplete(protocol_.CurrentLoad());
}

bool HeadlessServices::WaitForLoadComplete(std::chrono::milliseconds timeout) {
    return protocol_.WaitForLoadComplete(protocol_.CurrentLoad(), timeout);
}

} // namespace bidmoor
