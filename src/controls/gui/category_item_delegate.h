#pragma once
// Painting of one tree item: its own colour and font, the two-part drawing of a name that carries
// the searching marker, and the selection left to the style while the tree has the focus.

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

namespace bidmoor {

inline constexpr const char* kSearchingMarker = "  -  Searching";
// The colour of the second part of a searching name.
inline const QColor kSearchingColour{140, 194, 27};

// A name cut at the first searching marker: `first` before it, `second` the text drawn after it
// (four blanks, then the marker and everything after it). `split` is false when the name has no
// marker; then `first` is the whole name.
struct SearchingSplit {
    bool split = false;
    QString first;
    QString second;
};
SearchingSplit SplitSearchingText(const QString& text);

class CategoryItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The background of the selected item while the tree does not have the focus.
    static inline const QColor kUnfocusedSelection{212, 208, 200};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace bidmoor
