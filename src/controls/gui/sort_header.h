#pragma once
// The header of the sortable lists: it keeps the sort column and direction, and draws the sort
// column's heading itself, with a small triangle at its right pointing up for ascending and down
// for descending, in the palette's highlight and shadow colours.

#include "base/sort_state.h"

#include <QHeaderView>

namespace bidmoor {

class SortHeaderView final : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeaderView(QWidget* parent = nullptr);

    // -1 (none) at first, ascending.
    const SortState& sortState() const { return state_; }
    int sortColumn() const { return state_.column; }
    bool ascending() const { return state_.ascending; }
    void SetSort(int column, bool ascending);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    SortState state_;
};

} // namespace bidmoor
