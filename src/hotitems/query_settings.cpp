/*
 * Stores the keywords trimmed and switches on the greater, less or range test of a criterion
 * group; a value of kNotSet leaves the group as it was.
 */
#include "hotitems/query_settings.h"

#include "text/search.h"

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

// One missing end drops the whole range: with `from` 5 and `to` kNotSet, not even the 5 is stored.
void CMySettings::SetRange(Group& group, std::int32_t from, std::int32_t to) {
    if (from == kNotSet || to == kNotSet) {
        return;
    }
    group.from = from;
    group.to = to;
    group.rangeChosen = true;
    group.filterOn = true;
}

} // namespace bidmoor
