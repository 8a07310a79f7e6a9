#include "pages/related_cuts.h"

#include <utility>

namespace bidmoor {

namespace {

// The rows are cut as the listing pages' are; the search checks before each one whether it may
// go on.
RelatedPageEnd Offer(ListingPage&& cut, const RelatedPageHooks& hooks) {
    for (ListingRow& listing : cut.items) {
        if (hooks.keepGoing && !hooks.keepGoing()) {
            return RelatedPageEnd::Stopped;
        }
        hooks.offer(std::move(listing));
    }
    return RelatedPageEnd::Done;
}

} // namespace

RelatedPageEnd ParseUsaRelatedPage(std::string_view page, std::string_view itemLinkMarker,
                                   const RelatedPageHooks& hooks) {
    // A result page's paging is not followed: no listings address goes in front of it.
    return Offer(CutUsaListingPage(page, itemLinkMarker, {}), hooks);
}

RelatedPageEnd ParseUkRelatedPage(std::string_view page, std::string_view itemLinkMarker,
                                  const RelatedPageHooks& hooks) {
    return Offer(CutUkListingPage(page, itemLinkMarker, {}), hooks);
}

RelatedPageEnd ParseRelatedPage(const MarketplaceSite& site, std::string_view page,
                                const RelatedPageHooks& hooks) {
    return site.id() == SiteId::USA ? ParseUsaRelatedPage(page, site.itemLinkMarker(), hooks)
                                    : ParseUkRelatedPage(page, site.itemLinkMarker(), hooks);
}

} // namespace bidmoor
