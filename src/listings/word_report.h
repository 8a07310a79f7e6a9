#pragma once
// The query report: for every word of four or more characters in the found titles, how often it
// occurs and how many bids the items carrying it have.

#include "listings/row_compare.h"
#include "pages/listing_cuts.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bidmoor {

struct WordStatistic {
    std::string word; // as first met
    long long bidSum = 0;
    long long occurrences = 0;
};

// Words are told apart without regard to case; entries keep the order of their first occurrence.
class WordStatistics {
public:
    // The title split at every blank; words shorter than four characters are skipped, a word that
    // occurs twice counts twice with the bids added twice.
    void Add(std::string_view title, std::string_view bidsText);
    const std::vector<WordStatistic>& entries() const { return entries_; }

private:
    std::vector<WordStatistic> entries_;
    std::unordered_map<std::string, std::size_t> byWord_; // upper-cased word -> entry
};

WordStatistics ComputeWordStatistics(const std::vector<ListingRow>& rows);

inline constexpr std::array<ListColumn, 4> kQueryReportColumns = {{
    {"Word", 140},
    {"Bids Per Word", 130},
    {"Occurrences", 120},
    {"Bids/Occurrences", 150},
}};

using QueryReportRow = std::array<std::string, 4>;

// The report list's rows as they stand once every entry has been added at the top: the words in
// the reverse order of their first occurrence; the bids per occurrence with two decimals.
std::vector<QueryReportRow> QueryReportRows(const std::vector<WordStatistic>& entries);
QueryReportRow QueryReportRowOf(const WordStatistic& entry);

} // namespace bidmoor
