#pragma once
// The listings of a search result page, in the USA and the UK layout. They are the rows of the
// hot item query's listing cuts; a result page has no next-page link to follow, and the search
// may end between any two listings.

#include "marketplace/marketplace_site.h"
#include "pages/listing_cuts.h"

#include <functional>
#include <string_view>

namespace bidmoor {

struct RelatedPageHooks {
    // Asked before every listing; false ends the page at once.
    std::function<bool()> keepGoing;
    // Every listing of the page in page order, incomplete ones included (the acceptance rule
    // drops them).
    std::function<void(ListingRow&& listing)> offer;
};

enum class RelatedPageEnd {
    Done,    // every listing offered
    Stopped, // keepGoing said no
};

RelatedPageEnd ParseUsaRelatedPage(std::string_view page, std::string_view itemLinkMarker,
                                   const RelatedPageHooks& hooks);
RelatedPageEnd ParseUkRelatedPage(std::string_view page, std::string_view itemLinkMarker,
                                  const RelatedPageHooks& hooks);
// The parser of the site's own layout.
RelatedPageEnd ParseRelatedPage(const MarketplaceSite& site, std::string_view page,
                                const RelatedPageHooks& hooks);

} // namespace bidmoor
