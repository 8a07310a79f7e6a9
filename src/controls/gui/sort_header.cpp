#include "controls/gui/sort_header.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionHeader>

namespace bidmoor {

namespace {

constexpr int kArrowSize = 9;
constexpr int kArrowMargin = 6;

} // namespace

SortHeaderView::SortHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // The style's own indicator would draw a second arrow.
    setSortIndicatorShown(false);
}

void SortHeaderView::SetSort(int column, bool ascending) {
    if (state_.column == column && state_.ascending == ascending) {
        return;
    }
    state_.column = column;
    state_.ascending = ascending;
    viewport()->update();
}

void SortHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex != state_.column || rect.width() < 3 * kArrowSize) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The sort column's heading keeps clear of the arrow beside it: the section as the style
    // draws it, its label in what the arrow leaves.
    QStyleOptionHeader section;
    initStyleOption(&section);
    initStyleOptionForIndex(&section, logicalIndex);
    section.rect = rect;
    painter->save();
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_HeaderSection, &section, painter, this);
    QStyleOptionHeader label = section;
    label.rect = style()
                     ->subElementRect(QStyle::SE_HeaderLabel, &section, this)
                     .adjusted(0, 0, -(kArrowSize + kArrowMargin), 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
    // A triangle in the shadow colour, its lit edge in the highlight colour, as the classic
    // headers draw it; filled, so that it shows on a light heading too.
    const int right = rect.right() - kArrowMargin;
    const int left = right - kArrowSize;
    const int middle = (left + right) / 2;
    const int top = rect.center().y() - kArrowSize / 2;
    const int bottom = top + kArrowSize - 1;
    const QPoint tip = state_.ascending ? QPoint(middle, top) : QPoint(middle, bottom);
    const int base = state_.ascending ? bottom : top;
    painter->save();
    // The style leaves the painter clipped to what it had before it drew the section, an empty
    // region when nothing was clipped.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor shadow = palette().color(QPalette::Dark);
    painter->setPen(QPen(shadow, 1));
    painter->setBrush(shadow);
    painter->drawPolygon(QPolygon({QPoint(left, base), QPoint(right, base), tip}));
    painter->setPen(QPen(palette().color(QPalette::Light), 1));
    if (state_.ascending) {
        painter->drawLine(tip, QPoint(right, base));
        painter->drawLine(QPoint(left, base), QPoint(right, base));
    } else {
        painter->drawLine(tip, QPoint(right, base));
    }
    painter->restore();
}

} // namespace bidmoor
