#pragma once
// What workers and tool dialogs report into and read from the main window, as one small interface
// per kind of caller. One services object implements them all: the desktop program binds it to
// the widgets (each call that shows something runs on the GUI thread while the worker waits);
// the command line and the tests use it without widgets, and a test fake implements only the
// interface of the caller it drives.

#include "base/task.h"
#include "marketplace/marketplace_site.h"
#include "net/page_fetch.h"

#include <string>
#include <string_view>

namespace bidmoor {

class ListingsIndex;

// How the main window fetches a page on its shared connection: page text, 6000-byte buffer, the
// text read so far on failure.
inline FetchOptions MainWindowFetchOptions() {
    FetchOptions options;
    options.readBufferSize = 6000;
    options.failurePolicy = FailurePolicy::ReturnPartial;
    return options;
}

// The loaders of the vendor's files (category keywords, wholesale directory).
class LoaderServices {
public:
    virtual ~LoaderServices() = default;
    // The progress bar moves one step.
    virtual void StepProgress() = 0;
    // A loader has ended (from its last step, on the pool).
    virtual void LoaderFinished(LoadTicket load) = 0;
    // The vendor server base URL settled at start-up.
    virtual const std::string& VendorBaseUrl() const = 0;
};

// The two listings page tasks, which fetch and index the sites' overview pages.
class ListingsPageServices {
public:
    virtual ~ListingsPageServices() = default;
    virtual ListingsIndex& ListingsIndexOf(SiteId site) = 0;
    virtual const MarketplaceSite& Site(SiteId site) const = 0;
    // The main window's shared connection, fetched on with MainWindowFetchOptions().
    virtual Connection& SharedConnection() = 0;
    // A listings page task has finished (a direct call of the loaders' handler).
    virtual void CountFinishedTask(LoadTicket load) = 0;
};

// The today's auctions counters.
class AuctionCounterServices {
public:
    virtual ~AuctionCounterServices() = default;
    virtual ListingsIndex& ListingsIndexOf(SiteId site) = 0;
    virtual const MarketplaceSite& Site(SiteId site) const = 0;
    virtual void SetTotal(SiteId site, long long total) = 0;
    virtual void LoaderFinished(LoadTicket load) = 0;
};

// The workers of a query over the sites' listings.
class QueryServices {
public:
    virtual ~QueryServices() = default;
    virtual ListingsIndex& ListingsIndexOf(SiteId site) = 0;
    virtual const MarketplaceSite& Site(SiteId site) const = 0;
    virtual FetchResult FetchPage(std::string_view url) = 0;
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
    virtual const MarketplaceSite& Site(SiteId site) const = 0;
    virtual FetchResult FetchPage(std::string_view url) = 0;
};

// The item watch's timer thread and its dialog.
class WatchServices {
public:
    virtual ~WatchServices() = default;
    // The site selected in the main window now: every update and "Display Page" reads it anew.
    virtual const MarketplaceSite& CurrentSite() const = 0;
    // The watch dialog's status line; nothing once the dialog has gone.
    virtual void ShowWatchStatus(const std::string& text) = 0;
    // An update has written the status columns of a row.
    virtual void WatchRowsChanged() = 0;
};

// The banner loader.
class BannerServices {
public:
    virtual ~BannerServices() = default;
    virtual const std::string& VendorBaseUrl() const = 0;
    // The address a click on the banner opens from now on; replaced whole, as the GUI thread may
    // read it at any time.
    virtual void SetBannerLink(const std::string& link) = 0;
    // Shows the picture file in the banner control at the main window's top right corner, in
    // place of the previous banner.
    virtual void ShowBanner(const std::string& picturePath) = 0;
};

} // namespace bidmoor
