#pragma once
// What workers and tool dialogs report into and read from the main window, as one small interface
// per kind of caller. One services object implements them all: the desktop program binds it to
// the widgets (each call that shows something runs on the GUI thread while the worker waits);
// the command line and the tests use it without widgets, and a test fake implements only the
// interface of the caller it drives.

#include "base/worker_thread.h"
#include "web/marketplace_site.h"
#include "web/page_fetch.h"

#include <string>
#include <string_view>

namespace bidmoor {

class CListingsIndex;

// The loaders of the vendor's files (category keywords, wholesale directory).
class LoaderServices {
public:
    virtual ~LoaderServices() = default;
    // The progress bar moves one step.
    virtual void StepProgress() = 0;
    // A loader thread has ended (sent and waited for from the loader's thread).
    virtual void LoaderFinished(LoadTicket load) = 0;
    // The vendor server base URL settled at start-up.
    virtual const std::string& VendorBaseUrl() const = 0;
};

// The two listings page workers, which fetch and index the sites' overview pages.
class ListingsPageServices {
public:
    virtual ~ListingsPageServices() = default;
    virtual CListingsIndex& ListingsIndex(SiteId site) = 0;
    virtual const CMarketplaceSite& Site(SiteId site) const = 0;
    // PageFetch on the main window's shared connection object (page text, 6000-byte buffer).
    virtual FetchResult MainWindowPageFetch(std::string_view url) = 0;
    // A listings page worker has finished (a direct call of the loaders' handler).
    virtual void CountFinishedTask(LoadTicket load) = 0;
};

// The today's auctions counters.
class AuctionCounterServices {
public:
    virtual ~AuctionCounterServices() = default;
    virtual CListingsIndex& ListingsIndex(SiteId site) = 0;
    virtual const CMarketplaceSite& Site(SiteId site) const = 0;
    virtual void SetTotal(SiteId site, long long total) = 0;
    virtual void LoaderFinished(LoadTicket load) = 0;
};

// The workers of a query over the sites' listings.
class QueryServices {
public:
    virtual ~QueryServices() = default;
    virtual CListingsIndex& ListingsIndex(SiteId site) = 0;
    virtual const CMarketplaceSite& Site(SiteId site) const = 0;
    virtual FetchResult MainWindowPageFetch(std::string_view url) = 0;
    // The running flag, which the stop command clears.
    virtual bool QueryRunning() const = 0;
    // Sets the running flag, clears the report and shows the matching button pictures.
    virtual void SetQueryState(bool running) = 0;
    virtual void ResetSearchedPages() = 0;
    virtual void AddSearchedPage() = 0;
};

// The tool dialogs of the main window.
class ToolServices {
public:
    virtual ~ToolServices() = default;
    virtual const std::string& VendorBaseUrl() const = 0;
    virtual const CMarketplaceSite& Site(SiteId site) const = 0;
    virtual FetchResult MainWindowPageFetch(std::string_view url) = 0;
};

} // namespace bidmoor
