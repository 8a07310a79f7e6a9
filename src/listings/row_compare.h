#pragma once
// How every sortable list of the program orders its rows: one rule per column kind, and per list
// a table of its columns' kinds. The lists differ only in those tables.

#include "base/sort_state.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

enum class ColumnKind {
    // Numbers when the first text is numeric, else dates when it reads as one, else bytes; an
    // empty text on either side compares as bytes.
    General,
    // "2D 10H 5M" as seconds.
    TimeLeft,
    // Currency marks and "," removed, then a decimal number.
    Price,
    // "-" counts as "0", then General.
    Bids,
    // A decimal number.
    Decimal,
};

// A column of a list: its heading and its width in pixels.
struct ListColumn {
    const char* header;
    int width;
};

struct ListSortRules {
    std::vector<ColumnKind> columns;
    // Removed from both texts before anything else.
    std::vector<std::string> removed;
};

// Time left, item title, price, bids.
const ListSortRules& HotItemsSortRules();
// Word, bids per word, occurrences, bids per occurrence.
const ListSortRules& QueryReportSortRules();
// Rank, occurrences, search term.
const ListSortRules& SearchTermsSortRules();
// Item number, price, bids, ended; "Buy It Now" and "Invalid" are not compared.
const ListSortRules& WatchListSortRules();

// A column text made ready for comparing: upper-cased and trimmed, with what its kind reads.
struct SortKey {
    std::string text;
    double number = 0;     // the kind's number; for General, the decimal read from the start
    bool numeric = false;  // General: the text is a number
    bool isDate = false;   // General: the text reads as a date and time
    std::int64_t date = 0; // milliseconds, comparable between keys
};

SortKey MakeSortKey(ColumnKind kind, std::string_view text,
                    const std::vector<std::string>& removed = {});
// Below 0 when `a` comes first in ascending order, 0 when equal, above 0 otherwise.
int CompareSortKeys(ColumnKind kind, const SortKey& a, const SortKey& b);
int CompareColumnTexts(ColumnKind kind, std::string_view a, std::string_view b,
                       const std::vector<std::string>& removed = {});

// The rows' new order (stable) by one column: row positions, first row first. A column outside
// the table leaves the order as it is.
std::vector<std::size_t> SortedRowOrder(std::size_t rowCount,
                                        const std::function<std::string_view(std::size_t)>& text,
                                        const ListSortRules& rules, int column, bool ascending);

// Digits with "+" anywhere and "-" only first of at least two characters; "." is not allowed.
bool IsNumericText(std::string_view text);
// An optional sign, digits and a fraction, read from the start; 0 when it does not start so.
double LeadingDecimal(std::string_view text);
// Seconds of a time left such as "1D 02H 00M" (upper-cased).
long long TimeLeftSeconds(std::string_view text);
// Milliseconds of a date, a time or both, in the forms the lists show; false for anything else.
bool ParseSortDate(std::string_view text, std::int64_t& milliseconds);

} // namespace bidmoor
