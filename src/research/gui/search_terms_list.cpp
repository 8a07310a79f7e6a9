/*
 * Shows the found search terms in a sortable table and opens marketplace searches for the marked
 * one. rows_ holds the terms and their sort order; after a load, a sort or a heading click, the
 * heading's sort mark is read back from it and Show copies its rows to the table. Table row and
 * index in rows_ therefore agree, which the lookup by selection mark relies on.
 */
#include "research/gui/search_terms_list.h"

#include "controls/gui/sort_header.h"

#include <QAction>
#include <QMenu>

namespace bidmoor {

namespace {

std::vector<ReportColumn> Columns() {
    std::vector<ReportColumn> columns;
    for (const ListColumn& column : kSearchTermsColumns) {
        columns.push_back({column.header, column.width});
    }
    return columns;
}

} // namespace

SearchTermsListView::SearchTermsListView(QWidget* parent)
    : ReportListView(Columns(), parent), header_(new SortHeaderView(this)) {
    // The heading in the list's own font, its texts aligned as the plain heading's.
    header_->setFont(font());
    // Taken from the plain heading while it is still in place; setHorizontalHeader below replaces
    // it.
    header_->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(header_);
    for (std::size_t column = 0; column < kSearchTermsColumns.size(); ++column) {
        // Column widths are kept by the heading, so they are set after the new one is installed.
        setColumnWidth(static_cast<int>(column), kSearchTermsColumns[column].width);
    }
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        // rows_ decides what a click means for column and direction; the heading only shows the
        // outcome.
        rows_.Click(column);
        header_->SetSort(rows_.sorting().column, rows_.sorting().ascending);
        Show();
    });
}

void SearchTermsListView::ShowLoad(const std::vector<SearchTermRow>& found) {
    rows_.ShowLoad(found);
    header_->SetSort(rows_.sorting().column, rows_.sorting().ascending);
    Show();
}

void SearchTermsListView::Sort(int column, bool ascending) {
    rows_.Sort(column, ascending);
    header_->SetSort(rows_.sorting().column, rows_.sorting().ascending);
    Show();
}

void SearchTermsListView::Clear() {
    // Both have to be emptied: rows left in rows_ would still answer SearchAtSelectionMark and
    // come back at the next sort.
    rows_.Clear();
    ReportListView::Clear();
}

void SearchTermsListView::Show() {
    std::vector<ReportListModel::Row> rows;
    rows.reserve(rows_.rows().size());
    for (const SearchTermRow& row : rows_.rows()) {
        rows.push_back({row.rank, row.occurrences, row.term});
    }
    SetRows(std::move(rows));
}

// A mark outside the rows gives an empty term, and without a site the address itself is empty.
std::string SearchTermsListView::SearchAtSelectionMark() const {
    const int mark = SelectionMark();
    const std::string term = mark >= 0 && mark < static_cast<int>(rows_.rows().size())
                                 ? rows_.rows()[static_cast<std::size_t>(mark)].term
                                 : std::string();
    return site_ ? site_().SearchAddress(term) : std::string();
}

std::unique_ptr<QMenu> SearchTermsListView::BuildContextMenu(int row) {
    // The row only decides whether there is a menu; the addresses in it come from the selection
    // mark.
    if (row < 0 || row >= static_cast<int>(rows_.rows().size())) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    AddSortedSearchCommands(*menu,
                            {kTermsEndingFirstCommand, kTermsNewlyListedCommand,
                             kTermsLowestPricedCommand, kTermsHighestPriceCommand},
                            SearchAtSelectionMark());
    // The menu ends with a blank entry that does nothing.
    QAction* blank = menu->addAction(QString());
    blank->setEnabled(false);
    blank->setData(0);
    return menu;
}

void SearchTermsListView::RowDoubleClicked(int) {
    // An empty address means that no site is set, so there is nothing to open. The clicked row is
    // ignored in favour of the selection mark, as in the menu.
    if (const std::string address = SearchAtSelectionMark(); !address.empty()) {
        Open(SortedSearch(address, SearchSort::EndingFirst));
    }
}

} // namespace bidmoor
