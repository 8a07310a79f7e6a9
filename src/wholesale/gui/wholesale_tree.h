#pragma once
// The wholesale tree of the Wholesale Items view: categories and subcategories of the vendor's
// directory. Choosing an item shows its suppliers in the sites list beside it (its attachment
// sink); the sites list drops its rows before the suppliers are released.

#include "controls/gui/category_tree_view.h"
#include "wholesale/wholesale_load.h"

namespace bidmoor {

class WholesaleTreeView final : public CategoryTreeView {
    Q_OBJECT
public:
    // A double click keeps the control's own handling: it expands or collapses the item.
    explicit WholesaleTreeView(QWidget* parent = nullptr);

    // Empties the tree for a reload (or before it is destroyed): every supplier list and record
    // is released, after the sites list has dropped the records it shows.
    void Release() { DeleteAllKeywordItems(); }
};

} // namespace bidmoor
