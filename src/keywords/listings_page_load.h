#pragma once
// The task that fetches a site's listings overview page once at start-up and indexes it.

#include "base/load_task.h"
#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"
#include "pages/listings_index.h"

#include <string_view>

namespace bidmoor {

// Fetches the site's overview page on the main window's connection, fills the site's index, sets
// its ready event and counts one finished task of its load. The event is set whatever happens
// (also when stopped, with the index left empty), so no counter is left waiting.
class ListingsPageLoad : public LoadTask {
public:
    ListingsPageLoad(ListingsPageServices& services, SiteId site);
    ~ListingsPageLoad() override;

protected:
    void Run() override;
    // Sets the event, then counts the task: also when building the index failed, which leaves it
    // empty as an unreachable page does.
    void ReportFinished(LoadTicket load) override;
    std::string_view TaskName() const override;

private:
    ListingsPageServices& services_;
    SiteId site_;
};

} // namespace bidmoor
