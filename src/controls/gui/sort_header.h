#pragma once
// The heading of a sortable list: a click on a column asks for it to be sorted (a new column
// ascending, the sort column again in the other direction), and the sort column shows an arrow
// that points up for ascending and down for descending.

#include "controls/row_compare.h"

#include <QHeaderView>

namespace bidmoor {

class CSortHeaderCtrl final : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    const SortState& Sorting() const { return sort_; }
    // Stores the column and the direction and shows the arrow; -1 shows none.
    void SetSorting(int column, bool ascending);

signals:
    // A heading was clicked: sort by `column` in this direction (already stored).
    void SortClicked(int column, bool ascending);

private:
    SortState sort_;
};

} // namespace bidmoor
