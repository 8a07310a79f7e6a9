#pragma once
// The item watch without its dialog: the watch list, the connection object its item pages are
// read on, the timer task, and the services it reports to. The dialog of the desktop program
// and `bidmoor-cli watch` both run on it.

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/connection.h"
#include "watch/watch_change.h"
#include "watch/watch_list.h"
#include "watch/watch_timer.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace bidmoor {

// The two sites and the one selected, which the main window changes; no status line, and the
// changes of an update go nowhere.
class HeadlessWatchServices : public WatchServices, public WatchChangeSink {
public:
    explicit HeadlessWatchServices(const Settings& settings, SiteId site = SiteId::USA);

    // Any thread.
    void SelectSite(SiteId site) { site_.store(site); }
    SiteId SelectedSite() const { return site_.load(); }
    const MarketplaceSite& CurrentSite() const override;
    void ShowWatchStatus(const std::string&) override {}
    void WatchRowsChanged() override {}
    void WatchItemChanged(const WatchChange&) override {}

private:
    MarketplaceSite usa_;
    MarketplaceSite uk_;
    std::atomic<SiteId> site_;
};

struct WatchTiming {
    std::chrono::milliseconds tick = std::chrono::seconds(1);
    int steps = 60; // ticks from one update to the next
};

class ItemWatch {
public:
    ItemWatch(std::unique_ptr<HeadlessWatchServices> services, const NetworkSettings& network,
              WatchTiming timing = {});
    // Stops the timer and waits for it: its pages being read are cancelled at once.
    ~ItemWatch();
    ItemWatch(const ItemWatch&) = delete;
    ItemWatch& operator=(const ItemWatch&) = delete;

    WatchList& List() { return list_; }
    const WatchList& List() const { return list_; }
    HeadlessWatchServices& Services() { return *services_; }
    Connection& ItemConnection() { return connection_; }
    WatchTimer& Timer() { return timer_; }

    // Starts the countdown (once).
    void Start();
    // The item page of the currently selected site for an item number.
    std::string ItemPage(const std::string& itemNumber) const;

private:
    std::unique_ptr<HeadlessWatchServices> services_;
    WatchList list_;
    Connection connection_;
    // Last: stopped and waited for before what it uses goes.
    WatchTimer timer_;
};

} // namespace bidmoor
