#include "hotitems/query_settings.h"

#include "listings/hot_item_criteria.h"

#include "text/text.h"

namespace bidmoor {

void CMySettings::SetKeywords(std::string_view keywords) {
    keywords_ = Trimmed(keywords);
}

void CMySettings::SetGreater(Group& group, std::int32_t value) {
    if (value == kNotSet) {
        return;
    }
    group.greaterValue = value;
    group.greaterChosen = true;
    group.filterOn = true;
}

void CMySettings::SetLess(Group& group, std::int32_t value) {
    if (value == kNotSet) {
        return;
    }
    group.lessValue = value;
    group.lessChosen = true;
    group.filterOn = true;
}

void CMySettings::SetRange(Group& group, std::int32_t from, std::int32_t to) {
    if (from == kNotSet || to == kNotSet) {
        return;
    }
    group.from = from;
    group.to = to;
    group.rangeChosen = true;
    group.filterOn = true;
}

namespace {

Criterion FromGroup(const CMySettings::Group& group) {
    if (!group.filterOn) {
        return {};
    }
    return Criterion::FromModes(
        group.greaterChosen ? group.greaterValue : -1, group.lessChosen ? group.lessValue : -1,
        group.rangeChosen ? group.from : -1, group.rangeChosen ? group.to : -1);
}

} // namespace

HotItemCriteria HotItemCriteria::FromSettings(const CMySettings& settings) {
    HotItemCriteria criteria;
    criteria.keywords = Trimmed(settings.keywords());
    criteria.bids = FromGroup(settings.bids());
    criteria.price = FromGroup(settings.price());
    criteria.days = FromGroup(settings.days());
    return criteria;
}

} // namespace bidmoor
