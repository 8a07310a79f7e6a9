#include "research/search_terms_rows.h"

namespace bidmoor {

void SearchTermsRows::ShowLoad(const std::vector<SearchTermRow>& found) {
    std::vector<SearchTermRow> rows(found.rbegin(), found.rend());
    rows.insert(rows.end(), rows_.begin(), rows_.end());
    rows_ = std::move(rows);
    Sort(0, true);
}

void SearchTermsRows::Click(int column) {
    SortState state = sorting_;
    state.Click(column);
    Sort(state.column, state.ascending);
}

void SearchTermsRows::Sort(int column, bool ascending) {
    const ListSortRules& rules = SearchTermsSortRules();
    if (column < 0 || column >= static_cast<int>(rules.columns.size())) {
        return;
    }
    sorting_ = {column, ascending};
    const std::vector<std::size_t> order = SortedRowOrder(
        rows_.size(),
        [this, column](std::size_t row) -> std::string_view { return Text(rows_[row], column); },
        rules, column, ascending);
    std::vector<SearchTermRow> sorted;
    sorted.reserve(rows_.size());
    for (const std::size_t row : order) {
        sorted.push_back(std::move(rows_[row]));
    }
    rows_ = std::move(sorted);
}

const std::string& SearchTermsRows::Text(const SearchTermRow& row, int column) {
    switch (column) {
    case 0:
        return row.rank;
    case 1:
        return row.occurrences;
    default:
        return row.term;
    }
}

} // namespace bidmoor
