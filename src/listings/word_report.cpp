/*
 * Turns found listings into bid figures per word and then into text rows. ComputeWordStatistics
 * passes each row's title and bids to Add, which cuts the title into words and keeps a vector of
 * entries beside a map from upper-cased word to vector position. QueryReportRows walks those
 * entries backwards and has QueryReportRowOf format each one.
 */
#include "listings/word_report.h"

#include "text/numbers.h"
#include "text/search.h"

#include <charconv>
#include <climits>

namespace bidmoor {

namespace {

constexpr std::size_t kShortestWord = 4;

// The room left is tested before adding, because signed overflow is undefined: with a at LLONG_MAX
// - 2 and b at 5, a exceeds LLONG_MAX - 5 and the result stays at LLONG_MAX.
long long SaturatedSum(long long a, long long b) {
    if (b > 0 && a > LLONG_MAX - b) {
        return LLONG_MAX;
    }
    if (b < 0 && a < LLONG_MIN - b) {
        return LLONG_MIN;
    }
    return a + b;
}

// "%.2f" whatever the process locale is.
std::string TwoDecimals(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

} // namespace

void WordStatistics::Add(std::string_view title, std::string_view bidsText) {
    const long long bids = LeadingInteger(bidsText);
    for (;;) {
        const std::size_t blank = title.find(' ');
        const std::string_view word = title.substr(0, blank);
        if (word.size() >= kShortestWord) {
            // The position the next entry will take is stored only when the word is new, so the
            // push_back has to follow. "Lamp lamp" with 3 bids leaves one entry, Lamp, with bid
            // sum 6 and 2 occurrences.
            const auto [found, added] = byWord_.try_emplace(UpperCased(word), entries_.size());
            if (added) {
                entries_.push_back({std::string(word), bids, 1});
            } else {
                WordStatistic& entry = entries_[found->second];
                entry.bidSum = SaturatedSum(entry.bidSum, bids);
                ++entry.occurrences;
            }
        }
        // Leaves before remove_prefix: npos + 1 wraps to 0, which would keep the title unchanged
        // and loop forever.
        if (blank == std::string_view::npos) {
            break;
        }
        title.remove_prefix(blank + 1);
    }
}

WordStatistics ComputeWordStatistics(const std::vector<ListingRow>& rows) {
    WordStatistics statistics;
    for (const ListingRow& row : rows) {
        statistics.Add(row.title, row.bids);
    }
    return statistics;
}

QueryReportRow QueryReportRowOf(const WordStatistic& entry) {
    const double ratio = entry.occurrences == 0 ? 0.0
                                                : static_cast<double>(entry.bidSum) /
                                                      static_cast<double>(entry.occurrences);
    return {entry.word, std::to_string(entry.bidSum), std::to_string(entry.occurrences),
            TwoDecimals(ratio)};
}

std::vector<QueryReportRow> QueryReportRows(const std::vector<WordStatistic>& entries) {
    std::vector<QueryReportRow> rows;
    rows.reserve(entries.size());
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        rows.push_back(QueryReportRowOf(*entry));
    }
    return rows;
}

} // namespace bidmoor
