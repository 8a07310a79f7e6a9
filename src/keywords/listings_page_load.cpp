/*
 * Fetches a site's listings page, builds an overview from its text and stores both in the site's
 * index. Run does this work; ReportFinished then releases waiters and counts the task.
 */
#include "keywords/listings_page_load.h"

#include <utility>

namespace bidmoor {

ListingsPageLoad::ListingsPageLoad(ListingsPageServices& services, SiteId site)
    : services_(services), site_(site) {}

ListingsPageLoad::~ListingsPageLoad() {
    Wait();
}

void ListingsPageLoad::Run() {
    FetchResult page = services_.FetchPage(services_.Site(site_).listingsUrl());
    ListingsOverview overview = BuildListingsOverview(page.text);
    // The text is moved away here, so the overview has to be built from it beforehand.
    services_.ListingsIndexOf(site_).Fill(std::move(page.text), std::move(overview));
}

void ListingsPageLoad::ReportFinished(LoadTicket load) {
    // The event first: a counter blocked on it must never wait on our notification.
    services_.ListingsIndexOf(site_).Set();
    services_.CountFinishedTask(load);
}

std::string_view ListingsPageLoad::WorkerName() const {
    return site_ == SiteId::USA ? "USA listings page worker" : "UK listings page worker";
}

} // namespace bidmoor
