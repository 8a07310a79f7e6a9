/*
 * Converts between the flag-based record and HotItemQuery in both directions. FromRecord resolves
 * each group's flags into one Criterion and the four sort flags into one ResultsSort, so any mix
 * of flags gives a single answer. ToRecord fills a default record through the record's own
 * setters, which raise the flags together with the value. Numbers are clamped to 32 bits and -1 is
 * dropped on the way in, so a query holding such values does not come back identical.
 */
#include "hotitems/query_file_record.h"

#include "listings/hot_item_criteria.h"
#include "text/search.h"

#include <algorithm>
#include <cstdint>

namespace bidmoor {

namespace {

// A chosen mode whose value is -1 does not end the search. With greater chosen at -1 and less
// chosen at 5, the result is Less 5.
Criterion CriterionOf(const QueryFileRecord::Group& group) {
    using Mode = Criterion::Mode;
    constexpr std::int32_t kNotSet = QueryFileRecord::kNotSet;
    if (!group.filterOn) {
        return {};
    }
    if (group.greaterChosen && group.greaterValue != kNotSet) {
        return {Mode::Greater, group.greaterValue};
    }
    if (group.lessChosen && group.lessValue != kNotSet) {
        return {Mode::Less, group.lessValue};
    }
    // One set end is enough here, while SetRange needs both: a record holding 3 and -1 reads as
    // the range 3 to -1, but ToRecord would store no range for it.
    if (group.rangeChosen && (group.from != kNotSet || group.to != kNotSet)) {
        return {Mode::Range, group.from, group.to};
    }
    return {};
}

ResultsSort SortOf(const QueryFileRecord& record) {
    if (record.sortByDateEnded()) {
        return ResultsSort::DateEnded;
    }
    if (record.sortByItemTitle()) {
        return ResultsSort::ItemTitle;
    }
    if (record.sortByPrice()) {
        return ResultsSort::Price;
    }
    if (record.sortByBids()) {
        return ResultsSort::Bids;
    }
    return ResultsSort::None;
}

// The record keeps 32-bit numbers.
std::int32_t Stored(long long value) {
    // Clamping comes before the cast so that a large value saturates: 3000000000 becomes
    // 2147483647, where a bare cast would make it negative.
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The record's setters of one criterion group.
struct GroupSetters {
    void (QueryFileRecord::*greater)(std::int32_t);
    void (QueryFileRecord::*less)(std::int32_t);
    void (QueryFileRecord::*range)(std::int32_t, std::int32_t);
};

void Store(QueryFileRecord& record, const Criterion& criterion, const GroupSetters& set) {
    switch (criterion.mode) {
    case Criterion::Mode::Any:
        break;
    case Criterion::Mode::Greater:
        (record.*set.greater)(Stored(criterion.first));
        break;
    case Criterion::Mode::Less:
        (record.*set.less)(Stored(criterion.first));
        break;
    case Criterion::Mode::Range:
        (record.*set.range)(Stored(criterion.first), Stored(criterion.second));
        break;
    }
}

} // namespace

void QueryFileRecord::SetKeywords(std::string_view keywords) {
    keywords_ = Trimmed(keywords);
}

void QueryFileRecord::SetGreater(Group& group, std::int32_t value) {
    // The whole group stays as it was, so -1 does not clear an earlier value. Greater, less and
    // range can all be chosen in one group; clear the group first to replace its mode.
    if (value == kNotSet) {
        return;
    }
    group.greaterValue = value;
    group.greaterChosen = true;
    group.filterOn = true;
}

void QueryFileRecord::SetLess(Group& group, std::int32_t value) {
    if (value == kNotSet) {
        return;
    }
    group.lessValue = value;
    group.lessChosen = true;
    group.filterOn = true;
}

void QueryFileRecord::SetRange(Group& group, std::int32_t from, std::int32_t to) {
    if (from == kNotSet || to == kNotSet) {
        return;
    }
    group.from = from;
    group.to = to;
    group.rangeChosen = true;
    group.filterOn = true;
}

HotItemQuery FromRecord(const QueryFileRecord& record) {
    HotItemQuery query;
    // Any number other than kSiteUSA reads as UK.
    query.site = record.site() == QueryFileRecord::kSiteUSA ? SiteId::USA : SiteId::UK;
    query.categories = record.categories();
    query.pageDepth = record.pageDepth();
    query.criteria.keywords = Trimmed(record.keywords());
    query.criteria.bids = CriterionOf(record.bids());
    query.criteria.price = CriterionOf(record.price());
    query.criteria.days = CriterionOf(record.days());
    query.sort = SortOf(record);
    query.ascending = record.ascending();
    query.typoHunter = record.typoHunter();
    return query;
}

QueryFileRecord ToRecord(const HotItemQuery& query) {
    QueryFileRecord record;
    record.SetSite(query.site == SiteId::USA ? QueryFileRecord::kSiteUSA
                                             : QueryFileRecord::kSiteUK);
    record.SetCategories(query.categories);
    record.SetPageDepth(Stored(query.pageDepth));
    record.SetKeywords(query.criteria.keywords);
    using R = QueryFileRecord;
    // The setters must stand in the order greater, less, range. The first two have the same type,
    // so swapping them would still compile.
    Store(record, query.criteria.bids, {&R::SetBidsGreater, &R::SetBidsLess, &R::SetBidsRange});
    Store(record, query.criteria.price, {&R::SetPriceGreater, &R::SetPriceLess, &R::SetPriceRange});
    Store(record, query.criteria.days, {&R::SetDaysMore, &R::SetDaysLess, &R::SetDaysRange});
    // At most one of these four comparisons is true. With ResultsSort::None all flags stay false,
    // which SortOf reads back as None.
    record.SetSortByDateEnded(query.sort == ResultsSort::DateEnded);
    record.SetSortByItemTitle(query.sort == ResultsSort::ItemTitle);
    record.SetSortByPrice(query.sort == ResultsSort::Price);
    record.SetSortByBids(query.sort == ResultsSort::Bids);
    record.SetAscending(query.ascending);
    record.SetTypoHunter(query.typoHunter);
    return record;
}

} // namespace bidmoor
