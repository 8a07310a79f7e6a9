#pragma once
// One hot item query as the seller composed it: what the query dialog makes, what a query file
// holds, and what the driver and each of its workers read, whole.

#include "listings/hot_item_criteria.h"
#include "marketplace/marketplace_site.h"

#include <string>
#include <vector>

namespace bidmoor {

// The column the finished results are sorted by; None keeps the order the workers added them in.
enum class ResultsSort { None, DateEnded, ItemTitle, Price, Bids };

struct HotItemQuery {
    SiteId site = SiteId::UK;
    // The categories as the seller chose them: names of the site's listings index (the command
    // line may also give its keys). Only the driver turns them into the keys its workers use,
    // once the index is ready.
    std::vector<std::string> categories;
    long pageDepth = 1;
    // The keywords and the bids, price and days criteria a listing must pass.
    HotItemCriteria criteria;
    ResultsSort sort = ResultsSort::None;
    bool ascending = true;
    bool typoHunter = false;

    bool operator==(const HotItemQuery&) const = default;
};

} // namespace bidmoor
