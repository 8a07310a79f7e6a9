/*
 * Decides whether a listing is kept. KeepListing tries the keywords first, then refuses rows with
 * a needed text missing, then reads whole numbers from the price, the bids and the time left and
 * tests each with its Criterion. A KeywordFilter splits the keyword text once and can then be
 * matched against many titles.
 */
#include "listings/hot_item_criteria.h"

#include "text/numbers.h"
#include "text/search.h"

namespace bidmoor {

// Greater and Less leave out the bound itself while Range includes both ends: 5 fails Greater 5
// but passes Range 5 to 9.
bool Criterion::Passes(long long value) const {
    switch (mode) {
    case Mode::Any:
        return true;
    case Mode::Greater:
        return value > first;
    case Mode::Less:
        return value < first;
    case Mode::Range:
        return first <= value && value <= second;
    }
    return true;
}

// Each word is an alternative, within a phrase too: "red lamp, vase" gives RED, LAMP and VASE. An
// empty text, a doubled blank or a trailing comma yields an empty word and so matches everything.
KeywordFilter::KeywordFilter(std::string_view keywords) {
    const std::string upper = UpperCased(keywords);
    std::string_view rest = upper;
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view phrase = TrimmedView(rest.substr(0, comma));
        for (;;) {
            const std::size_t blank = phrase.find(' ');
            const std::string_view word = phrase.substr(0, blank);
            if (word.empty()) {
                matchesAll_ = true;
            } else {
                words_.emplace_back(word);
            }
            if (blank == std::string_view::npos) {
                break;
            }
            phrase.remove_prefix(blank + 1);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
}

bool KeywordFilter::Matches(std::string_view title) const {
    if (matchesAll_) {
        return true;
    }
    const std::string upper = UpperCased(title);
    for (const std::string& word : words_) {
        if (upper.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

long long BidCount(std::string_view bids) {
    return LeadingInteger(bids);
}

std::optional<long long> PriceValue(std::string_view price) {
    std::string value(price);
    for (std::string_view mark : {"GBP", "EUR", "AU", "$", "\xA3"}) {
        ReplaceAll(value, mark, "");
    }
    // "$1,234.50" is 1234, not 1.
    ReplaceAll(value, ",", "");
    if (value.find(' ') != std::string::npos) {
        return std::nullopt;
    }
    return LeadingInteger(value);
}

// "2d 5h" gives 2 and "7h 10m" gives 0, so less than a day counts as 0 days.
long long DaysLeft(std::string_view timeLeft) {
    return timeLeft.find('d') == std::string_view::npos ? 0 : LeadingInteger(timeLeft);
}

bool KeepListing(const ListingRow& row, const HotItemCriteria& criteria,
                 const KeywordFilter& keywords) {
    if (!keywords.Matches(row.title)) {
        return false;
    }
    if (row.itemUrl.empty() || row.timeLeft.empty() || row.title.empty() || row.price.empty()) {
        return false;
    }
    const std::optional<long long> price = PriceValue(row.price);
    // A price that can't be read drops the listing even when the price criterion is Any.
    if (!price) {
        return false;
    }
    return criteria.bids.Passes(BidCount(row.bids)) && criteria.price.Passes(*price) &&
           criteria.days.Passes(DaysLeft(row.timeLeft));
}

bool KeepListing(const ListingRow& row, const HotItemCriteria& criteria) {
    return KeepListing(row, criteria, KeywordFilter(criteria.keywords));
}

} // namespace bidmoor
