/*
 * Paints item view rows and gives a text that contains kSearchingMarker a second part in italics
 * and a colour of its own. A selected row in a focused view is left to the style; other rows are
 * drawn here, over a flat fill when selected. paint and sizeHint split the text with the same
 * function and use the same fonts and gaps, so a change to the layout in one must be made in the
 * other.
 */
#include "controls/gui/category_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace bidmoor {

namespace {

constexpr int kTextLeft = 2;
constexpr int kSecondPartGap = 6;

// The model's font wins, then the widget's; the option's own font serves when there is no widget.
QFont ItemFont(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid()) {
        return font.value<QFont>();
    }
    return option.widget != nullptr ? option.widget->font() : option.font;
}

QColor ItemColour(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QVariant colour = index.data(Qt::ForegroundRole);
    if (colour.isValid()) {
        return colour.value<QColor>();
    }
    // The active group is named outright, so the text keeps its colour when the window is
    // inactive.
    return option.palette.color(QPalette::Active, QPalette::WindowText);
}

bool TreeHasFocus(const QStyleOptionViewItem& option) {
    return option.widget != nullptr && option.widget->hasFocus();
}

} // namespace

SearchingSplit SplitSearchingText(const QString& text) {
    SearchingSplit parts;
    // A marker at position 0 still counts as a split, with an empty first part.
    const qsizetype at = text.indexOf(QLatin1String(kSearchingMarker), 0, Qt::CaseSensitive);
    if (at < 0) {
        parts.first = text;
        return parts;
    }
    parts.split = true;
    parts.first = text.left(at);
    // The marker stays at the head of the second part, behind four spaces that widen the gap.
    parts.second = QStringLiteral("    ") + text.mid(at);
    return parts;
}

void CategoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    if (selected && TreeHasFocus(option)) {
        // The selection is the style's own, in the tree's font.
        opt.font = widget->font();
        opt.fontMetrics = QFontMetrics(opt.font);
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    painter->save();
    if (selected) {
        painter->fillRect(opt.rect, kUnfocusedSelection);
    }
    const QFont font = ItemFont(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const SearchingSplit parts = SplitSearchingText(text);
    const QFontMetrics metrics(font);
    QRect textRect = opt.rect.adjusted(kTextLeft, 0, 0, 0);
    painter->setFont(font);
    painter->setPen(ItemColour(option, index));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!parts.split) {
        painter->drawText(textRect, flags, text);
        painter->restore();
        return;
    }
    const int firstWidth = metrics.horizontalAdvance(parts.first);
    // On a selected row this covers the selection fill behind the first part, so the grounds left
    // and right of it stay in the selection colour.
    painter->fillRect(QRect(textRect.left(), textRect.top(), firstWidth, textRect.height()),
                      opt.palette.color(QPalette::Active, QPalette::Base));
    painter->drawText(textRect, flags, parts.first);
    QFont italic(font);
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setPen(kSearchingColour);
    // Counted from the row's edge, not from textRect. With the row at 0 and a first part 50 wide,
    // that part spans 2 to 52 and the second starts at 56, so 4 pixels lie between them.
    textRect.setLeft(opt.rect.left() + firstWidth + kSecondPartGap);
    painter->drawText(textRect, flags, parts.second);
    painter->restore();
}

QSize CategoryItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const SearchingSplit parts = SplitSearchingText(index.data(Qt::DisplayRole).toString());
    if (parts.split) {
        const QFont font = ItemFont(option, index);
        QFont italic(font);
        italic.setItalic(true);
        // For the same first part this reserves 2 + 50 + 6 = 58 pixels before the second part, 2
        // more than paint uses.
        const int width = kTextLeft + QFontMetrics(font).horizontalAdvance(parts.first) +
                          kSecondPartGap + QFontMetrics(italic).horizontalAdvance(parts.second) +
                          kTextLeft;
        // The base hint knows nothing of the split, so it serves as the least width.
        size.setWidth(std::max(size.width(), width));
    }
    return size;
}

} // namespace bidmoor
