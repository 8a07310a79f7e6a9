#include "wholesale/gui/wholesale_tree.h"

namespace bidmoor {

CWholesaleItemsTree::CWholesaleItemsTree(QWidget* parent) : CCategoryTreeView(parent) {
    setExpandsOnDoubleClick(true);
}

} // namespace bidmoor
