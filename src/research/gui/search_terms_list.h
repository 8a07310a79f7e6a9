#pragma once
// The search terms list (1081): rank, occurrences and term of every term a load found, sorted
// by a click on a heading; a term opens the current site's search for it, sorted by the menu's
// choice, and a double click opens it ending first.

#include "controls/gui/report_list.h"
#include "marketplace/marketplace_site.h"
#include "research/search_terms_rows.h"

#include <functional>
#include <vector>

namespace bidmoor {

class SortHeaderView;

// The context menu's sorted searches.
inline constexpr int kTermsEndingFirstCommand = 32786;
inline constexpr int kTermsNewlyListedCommand = 32787;
inline constexpr int kTermsLowestPricedCommand = 32788;
inline constexpr int kTermsHighestPriceCommand = 32789;

class SearchTermsListView final : public ReportListView {
    Q_OBJECT
public:
    using SiteFunction = std::function<const MarketplaceSite&()>;

    explicit SearchTermsListView(QWidget* parent = nullptr);

    // The site whose searches the terms open: the main window's current site.
    void SetCurrentSite(SiteFunction site) { site_ = std::move(site); }

    // A finished load's terms, in page order: inserted at the top, then sorted by rank.
    void ShowLoad(const std::vector<SearchTermRow>& found);
    // Sorts by a column (Rank, Occurrences, Search Term) and shows its arrow; a column outside
    // them does nothing.
    void Sort(int column, bool ascending);
    SortState Sorting() const { return rows_.sorting(); }
    const std::vector<SearchTermRow>& Rows() const { return rows_.rows(); }
    void Clear() override;

    // The site's search address of the term at the selection mark (the search address alone
    // when there is none).
    std::string SearchAtSelectionMark() const;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    void Show();

    SortHeaderView* header_;
    SearchTermsRows rows_;
    SiteFunction site_;
};

} // namespace bidmoor
