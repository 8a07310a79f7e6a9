/*
 * Builds menus whose commands are parted by blank disabled entries, and shrinks those entries
 * through a style set on the menu.
 */
#include "controls/gui/context_menu.h"

#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

namespace bidmoor {

namespace {

// Draws a blank entry a third of a row high; everything else as the application's style does.
class BlankEntryStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize sized = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item != nullptr &&
            item->menuItemType == QStyleOptionMenuItem::Normal && item->text.isEmpty()) {
            // A row of 24 pixels becomes 8; the floor of 2 keeps a gap with tiny fonts.
            sized.setHeight(std::max(2, sized.height() / 3));
        }
        return sized;
    }
};

} // namespace

QAction* AddContextMenuCommand(QMenu& menu, const QString& text, int id) {
    // The first command installs the style, so the menu must come in empty; otherwise the blanks
    // keep full height.
    if (menu.actions().isEmpty()) {
        auto* style = new BlankEntryStyle;
        // QWidget::setStyle takes no ownership, so the menu is made the parent.
        style->setParent(&menu);
        menu.setStyle(style);
    } else {
        QAction* blank = menu.addAction(QString());
        blank->setEnabled(false);
        blank->setData(0);
    }
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}

} // namespace bidmoor
