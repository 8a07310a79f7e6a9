/*
 * Fetches one site's listings page on the shared connection, fills the site's index with the text
 * and an overview built from it, then sets the index's event and counts the task.
 */
#include "keywords/listings_page_load.h"

#include <utility>

namespace bidmoor {

ListingsPageLoad::ListingsPageLoad(ListingsPageServices& services, SiteId site)
    : services_(services), site_(site) {}

ListingsPageLoad::~ListingsPageLoad() {
    StopAndWait();
}

void ListingsPageLoad::Run() {
    Fetch(services_.SharedConnection(), services_.Site(site_).listingsUrl(),
          MainWindowFetchOptions(), [this](FetchResult page) {
              if (Stopping()) {
                  return;
              }
              ListingsOverview overview = BuildListingsOverview(page.text);
              // The overview is built in a statement of its own: as arguments of one call, the
              // move could come before the read.
              services_.ListingsIndexOf(site_).Fill(std::move(page.text), std::move(overview));
          });
}

void ListingsPageLoad::ReportFinished(LoadTicket load) {
    // The event first: the counters go on from it, before this task counts.
    services_.ListingsIndexOf(site_).Set();
    services_.CountFinishedTask(load);
}

std::string_view ListingsPageLoad::TaskName() const {
    return site_ == SiteId::USA ? "USA listings page worker" : "UK listings page worker";
}

} // namespace bidmoor
