#include "app/headless_services.h"

#include "app/main_window_fetch.h"

#include <utility>

namespace bidmoor {

HeadlessServices::HeadlessServices(const Settings& settings, std::string vendorBaseUrl,
                                   MainWindowView* view)
    : settings_(settings), vendorBaseUrl_(std::move(vendorBaseUrl)),
      usa_(SiteId::USA, settings.usa), uk_(SiteId::UK, settings.uk), connection_(settings.network),
      protocol_(view) {}

HeadlessServices::~HeadlessServices() {
    // Workers still running use the members below; wait for them first.
    ukPage_.reset();
    usaPage_.reset();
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

void HeadlessServices::ClearBusyFlag() {
    protocol_.ClearBusyFlag();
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

FetchResult HeadlessServices::MainWindowPageFetch(std::string_view url) {
    return MainWindowFetch(connection_, url);
}

CListingsIndex& HeadlessServices::ListingsIndex(SiteId site) {
    return site == SiteId::USA ? usaIndex_ : ukIndex_;
}

const CMarketplaceSite& HeadlessServices::Site(SiteId site) const {
    return site == SiteId::USA ? usa_ : uk_;
}

CAuctionsListData& HeadlessServices::AuctionsList(SiteId site) {
    return site == SiteId::USA ? usaAuctions_ : ukAuctions_;
}

void HeadlessServices::StartListingsPages(LoadTicket load) {
    if (ukPage_ || usaPage_) {
        return; // the overview pages are fetched once per run
    }
    ukPage_ = std::make_unique<CListingsPageThread>(*this, SiteId::UK);
    ukPage_->SetLoadTicket(load);
    usaPage_ = std::make_unique<CListingsPageThread>(*this, SiteId::USA);
    usaPage_->SetLoadTicket(load);
    ukPage_->Start();
    usaPage_->Start();
}

void HeadlessServices::WaitForLoadComplete() {
    protocol_.WaitForLoadComplete(protocol_.CurrentLoad());
}

bool HeadlessServices::WaitForLoadComplete(std::chrono::milliseconds timeout) {
    return protocol_.WaitForLoadComplete(protocol_.CurrentLoad(), timeout);
}

} // namespace bidmoor
