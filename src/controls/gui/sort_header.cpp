#include "controls/gui/sort_header.h"

namespace bidmoor {

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        SortState next = sort_;
        next.Click(column);
        SetSorting(next.column, next.ascending);
        emit SortClicked(next.column, next.ascending);
    });
}

void CSortHeaderCtrl::SetSorting(int column, bool ascending) {
    sort_.column = column;
    sort_.ascending = ascending;
    setSortIndicatorShown(column >= 0);
    // Qt draws Qt::AscendingOrder as an arrow pointing down; ascending here points up.
    setSortIndicator(column, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace bidmoor
