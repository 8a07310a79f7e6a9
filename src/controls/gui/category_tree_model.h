#pragma once
// The item model of the category trees and the wholesale tree: a read-only view of a
// CategoryTreeData, one column, no widget item per tree item.

#include "base/category_tree_data.h"

#include <QAbstractItemModel>
#include <QFont>

#include <vector>

namespace bidmoor {

// The font an item's look describes; an empty face gives `fallback` (the tree's own font).
QFont LookFont(const ItemLook& look, const QFont& fallback);

class CategoryTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    // The item handle (TreeItem, as a qlonglong) of an index.
    static constexpr int kItemRole = Qt::UserRole + 1;

    // `data` must outlive the model. The model starts hidden: it shows nothing and reads nothing.
    explicit CategoryTreeModel(const CategoryTreeData& data, QObject* parent = nullptr);

    // Starts showing the data, in one reset. Call on the GUI thread once the loader is done.
    void ShowData();
    // Stops showing the data, in one reset; afterwards the data may be emptied or refilled by a
    // loader while the view stays empty.
    void HideData();
    bool showing() const { return showing_; }

    TreeItem Item(const QModelIndex& index) const;
    QModelIndex IndexOf(TreeItem item) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CategoryTreeData& data_;
    bool showing_ = false;
    // Each item's row under its parent, so that parent() is constant time in wide trees.
    std::vector<int> rowOf_;
};

} // namespace bidmoor
