/*
 * Loads one site's listings page into that site's index on a worker thread, then signals the
 * index's event and counts the finished task. The site given at construction selects the address,
 * the index and the worker's name.
 */
#include "keywords/listings_page_task.h"

#include <utility>

namespace bidmoor {

CListingsPageThread::CListingsPageThread(ListingsPageServices& services, SiteId site)
    : services_(services), site_(site) {}

CListingsPageThread::~CListingsPageThread() {
    Wait();
}

void CListingsPageThread::Run() {
    FetchResult page = services_.MainWindowPageFetch(services_.Site(site_).listingsUrl());
    // Reads page.text while it is still intact; the next statement moves it into the index.
    ListingsOverview overview = BuildListingsOverview(page.text);
    services_.ListingsIndex(site_).Fill(std::move(page.text), std::move(overview));
}

void CListingsPageThread::ReportFinished(LoadTicket load) {
    // The event first: a counter blocked on it must never wait on our notification.
    services_.ListingsIndex(site_).Set();
    services_.CountFinishedTask(load);
}

std::string_view CListingsPageThread::WorkerName() const {
    return site_ == SiteId::USA ? "USA listings page worker" : "UK listings page worker";
}

} // namespace bidmoor
