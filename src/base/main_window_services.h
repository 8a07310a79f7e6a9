#pragma once
// What every worker reports into and reads from the main window. The desktop program binds it to
// the widgets (each call runs on the GUI thread while the worker waits); the command line and the
// tests implement it without widgets.

#include "web/marketplace_site.h"
#include "web/page_fetch.h"

#include <string>
#include <string_view>

namespace bidmoor {

class CListingsIndex;

// Identifies the load (start-up or refresh) a task belongs to, so that a task of an earlier load
// never counts toward a later one.
using LoadTicket = long;

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The progress bar moves one step.
    virtual void StepProgress() = 0;
    // A loader thread has ended (sent and waited for from the loader's thread).
    virtual void LoaderFinished(LoadTicket load) = 0;
    // A listings page worker has finished (a direct call of the same handler).
    virtual void CountFinishedTask(LoadTicket load) = 0;
    // The busy flag is cleared by the load's seventh task; loaders do not call this.
    virtual void ClearBusyFlag() = 0;
    virtual void SetTotal(SiteId site, long long total) = 0;
    virtual void ResetSearchedPages() = 0;
    virtual void AddSearchedPage() = 0;
    virtual bool QueryRunning() const = 0;
    virtual void SetQueryState(bool running) = 0;
    // PageFetch on the main window's shared connection object (page text, 6000-byte buffer).
    virtual FetchResult MainWindowPageFetch(std::string_view url) = 0;
    virtual CListingsIndex& ListingsIndex(SiteId site) = 0;
    // The vendor server base URL settled at start-up.
    virtual const std::string& VendorBaseUrl() const = 0;
    virtual const CMarketplaceSite& Site(SiteId site) const = 0;
};

} // namespace bidmoor
