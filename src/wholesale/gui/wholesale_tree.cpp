/*
 * Builds the wholesale category tree with Qt's double-click expansion switched on.
 */
#include "wholesale/gui/wholesale_tree.h"

namespace bidmoor {

WholesaleTreeView::WholesaleTreeView(QWidget* parent) : CategoryTreeView(parent) {
    setExpandsOnDoubleClick(true);
}

} // namespace bidmoor
