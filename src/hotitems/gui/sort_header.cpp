/*
 * Draws a horizontal table header that marks one column as sorted with a small triangle. SetSort
 * stores the column and direction and asks for a repaint; paintSection then lets Qt draw the
 * section and adds the triangle when its logical index matches the stored column. The header only
 * shows an order: nothing here sorts rows.
 */
#include "hotitems/gui/sort_header.h"

#include <QPainter>
#include <QPolygon>

namespace bidmoor {

namespace {

constexpr int kArrowSize = 7;
constexpr int kArrowMargin = 6;

} // namespace

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // The style's own indicator would draw a second arrow.
    setSortIndicatorShown(false);
}

void CSortHeaderCtrl::SetSort(int column, bool ascending) {
    if (state_.column == column && state_.ascending == ascending) {
        return;
    }
    state_.column = column;
    state_.ascending = ascending;
    viewport()->update();
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // With a 7-pixel arrow, a section narrower than 21 pixels shows none.
    if (logicalIndex != state_.column || rect.width() < 3 * kArrowSize) {
        return;
    }
    // An outlined triangle: its lit edges in the highlight colour, the others in the shadow.
    const int right = rect.right() - kArrowMargin;
    // For a section spanning x 0 to 99 and y 0 to 19, right is 93, left 86, middle 89, top 6 and
    // bottom 12.
    const int left = right - kArrowSize;
    const int middle = (left + right) / 2;
    const int top = rect.center().y() - kArrowSize / 2;
    const int bottom = top + kArrowSize - 1;
    // Qt goes on painting with this painter, so the pen and the render hint must be put back
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QPen light(palette().color(QPalette::Light), 1);
    const QPen shadow(palette().color(QPalette::Dark), 1);
    if (state_.ascending) {
        painter->setPen(light);
        painter->drawLine(left, bottom, right, bottom);
        painter->drawLine(middle, top, right, bottom);
        painter->setPen(shadow);
        painter->drawLine(left, bottom, middle, top);
    } else {
        painter->setPen(light);
        painter->drawLine(middle, bottom, right, top);
        painter->setPen(shadow);
        painter->drawLine(left, top, right, top);
        painter->drawLine(left, top, middle, bottom);
    }
    painter->restore();
}

} // namespace bidmoor
