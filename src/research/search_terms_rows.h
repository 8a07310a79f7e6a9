#pragma once
// The rows of the search terms list apart from any widget: a load inserts its terms at the top
// and then sorts them by rank, a heading click sorts by its column.

#include "listings/row_compare.h"
#include "pages/search_terms_scan.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

inline constexpr std::array<ListColumn, 3> kSearchTermsColumns = {{
    {"Rank", 80},
    {"Occurrences", 150},
    {"Search Term", 315},
}};
inline constexpr std::array<std::string_view, 3> kSearchTermsListHeadings{"Rank", "Occurrences",
                                                                          "Search Term"};

class SearchTermsRows {
public:
    // Each row at the top in turn, so the last one ends first; then sorted by "Rank" ascending,
    // which puts them back in the order the page lists them.
    void ShowLoad(const std::vector<SearchTermRow>& found);
    // A heading click: a new column ascending, the sort column again toggles.
    void Click(int column);
    // A column outside the three leaves the rows and the state as they are.
    void Sort(int column, bool ascending);
    void Clear() { rows_.clear(); }

    const std::vector<SearchTermRow>& rows() const { return rows_; }
    const SortState& sorting() const { return sorting_; }
    // Column 0 rank, 1 occurrences, 2 search term.
    static const std::string& Text(const SearchTermRow& row, int column);

private:
    std::vector<SearchTermRow> rows_;
    SortState sorting_;
};

} // namespace bidmoor
