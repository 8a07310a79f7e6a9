#pragma once
// Which cut listings a hot item query keeps: its keywords and its three criteria on the bid
// count, the price and the days left.

#include "pages/listing_cuts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// One criterion on a whole number.
struct Criterion {
    enum class Mode { Any, Greater, Less, Range };
    Mode mode = Mode::Any;
    long long first = -1;  // the value of Greater and Less, the lower end of Range
    long long second = -1; // the upper end of Range

    bool Passes(long long value) const;
    bool operator==(const Criterion&) const = default;
};

// The query's keyword text split for matching: phrases at ",", words at " ", all upper-cased.
class KeywordFilter {
public:
    explicit KeywordFilter(std::string_view keywords);
    // True when the title contains any word; an empty word is in every title.
    bool Matches(std::string_view title) const;

private:
    std::vector<std::string> words_;
    bool matchesAll_ = false;
};

// What a listing must pass to be kept.
struct HotItemCriteria {
    std::string keywords; // trimmed
    Criterion bids;
    Criterion price;
    Criterion days;

    bool operator==(const HotItemCriteria&) const = default;
};

// The bid count of a bids text: sign and digits from the start, 0 otherwise ("-" is 0).
long long BidCount(std::string_view bids);
// The whole currency units of a price text with "GBP", "EUR", "AU", "$", the pound sign and ","
// removed; nothing when a blank is left (another currency, such as "C $12.00").
std::optional<long long> PriceValue(std::string_view price);
// The whole number before the first "d" of a time left; 0 without a "d".
long long DaysLeft(std::string_view timeLeft);

// The keeping rules: keywords, no empty item URL, time left, title or price, and the criteria.
bool KeepListing(const ListingRow& row, const HotItemCriteria& criteria,
                 const KeywordFilter& keywords);
bool KeepListing(const ListingRow& row, const HotItemCriteria& criteria);

} // namespace bidmoor
