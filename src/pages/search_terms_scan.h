#pragma once
// The popular search terms of a word, read from the suggestion service's page: each term link
// ("suggestion/?term=" up to "&mkt") with the count of searches shown before it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

struct SearchTermRow {
    std::string rank;        // decimal, 1 for the first term of the page
    std::string occurrences; // as the page writes it
    std::string term;        // cleaned: "%20" is a blank, "%2E" a "."

    bool operator==(const SearchTermRow&) const = default;
};

inline constexpr std::string_view kSearchTermMarker = "suggestion/?term=";
inline constexpr std::string_view kSearchTermEnd = "&mkt";

// The terms in page order, ranked from 1. A term link without "&mkt" after it ends the scan;
// the terms before it stay. Linear in the page whatever it holds.
std::vector<SearchTermRow> ScanSearchTerms(std::string_view page);

} // namespace bidmoor
