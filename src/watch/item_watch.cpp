/*
 * Ties a countdown timer to the list, connection and services it works on. One object owns them
 * all, and its destructor halts the timer before any of them goes.
 */
#include "watch/item_watch.h"

namespace bidmoor {

HeadlessWatchServices::HeadlessWatchServices(const Settings& settings, SiteId site)
    : usa_(SiteId::USA, settings.usa), uk_(SiteId::UK, settings.uk), site_(site) {}

// Reads the selection anew on each call. Both sites are members, so a reference already handed out
// stays valid when another thread switches the selection.
const MarketplaceSite& HeadlessWatchServices::CurrentSite() const {
    return site_.load() == SiteId::USA ? usa_ : uk_;
}

ItemWatch::ItemWatch(std::unique_ptr<HeadlessWatchServices> services,
                     const NetworkSettings& network, WatchTiming timing)
    : services_(std::move(services)), connection_(network), timer_(timing.tick, timing.steps) {
    timer_.SetList(&list_);
    timer_.SetServices(services_.get());
    timer_.SetConnection(&connection_);
    timer_.SetChangeSink(services_.get());
}

ItemWatch::~ItemWatch() {
    timer_.StopAndWait();
}

void ItemWatch::Start() {
    timer_.Start();
}

std::string ItemWatch::ItemPage(const std::string& itemNumber) const {
    return services_->CurrentSite().ItemPage(itemNumber);
}

} // namespace bidmoor
