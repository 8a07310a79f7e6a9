/*
 * Presents a CategoryTreeData to Qt's views as a one-column tree. An index carries its item's
 * handle as internal id, so a lookup turns the index into a handle, asks the data, and builds new
 * indexes from the handles it gets. ShowData numbers the rows and sets the flag the lookups test
 * first; HideData clears it, after which they answer empty without reading the data. The data must
 * not change between the two calls, as the row numbers are taken once.
 */
#include "controls/gui/category_tree_model.h"

#include "base/gui/display_text.h"
#include "base/gui/requested_font.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace bidmoor {

// The sign of the height picks the way: a positive one is left to RequestedFont, -12 gives a font
// of 12 pixels, and 0 borrows the fallback's size.
QFont LookFont(const ItemLook& look, const QFont& fallback) {
    if (look.face.empty()) {
        return fallback;
    }
    // A positive height is the character cell, a negative one the em, as font requests have it.
    QFont font = look.height > 0 ? RequestedFont(look.face.c_str(), look.height, look.weight >= 600)
                                 : QFont(ToDisplay(look.face));
    font.setStyleHint(QFont::SansSerif);
    if (look.height < 0) {
        font.setPixelSize(-look.height);
    } else if (look.height == 0) {
        // QFont reports -1 pixels when its size was set in points; 17 stands in then.
        font.setPixelSize(fallback.pixelSize() > 0 ? fallback.pixelSize() : 17);
    }
    // QFont takes weights from 1 to 1000 only, so larger ones are cut; zero or less means normal.
    font.setWeight(look.weight > 0 ? static_cast<QFont::Weight>(std::clamp(look.weight, 1, 1000))
                                   : QFont::Normal);
    font.setItalic(look.italic);
    return font;
}

CategoryTreeModel::CategoryTreeModel(const CategoryTreeData& data, QObject* parent)
    : QAbstractItemModel(parent), data_(data) {}

void CategoryTreeModel::ShowData() {
    beginResetModel();
    // Handles index this vector directly, so they must run from 0 to ItemCount() - 1.
    rowOf_.assign(data_.ItemCount(), 0);
    const auto number = [this](const std::vector<TreeItem>& siblings) {
        for (std::size_t row = 0; row < siblings.size(); ++row) {
            rowOf_[static_cast<std::size_t>(siblings[row])] = static_cast<int>(row);
        }
    };
    number(data_.TopLevelItems());
    for (std::size_t item = 0; item < data_.ItemCount(); ++item) {
        number(data_.Children(static_cast<TreeItem>(item)));
    }
    // Set before the reset ends, because views query the model again as soon as it does.
    showing_ = true;
    endResetModel();
}

void CategoryTreeModel::HideData() {
    beginResetModel();
    showing_ = false;
    rowOf_.clear();
    endResetModel();
}

TreeItem CategoryTreeModel::Item(const QModelIndex& index) const {
    // The internal id of another model's index would be misread as a handle.
    if (!showing_ || !index.isValid() || index.model() != this) {
        return kNoItem;
    }
    return static_cast<TreeItem>(index.internalId());
}

QModelIndex CategoryTreeModel::IndexOf(TreeItem item) const {
    if (!showing_ || item < 0 || static_cast<std::size_t>(item) >= rowOf_.size()) {
        return {};
    }
    return createIndex(rowOf_[static_cast<std::size_t>(item)], 0, static_cast<quintptr>(item));
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!showing_ || column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    // An invalid parent is Qt's root, which the data knows as kNoItem.
    const auto& children = data_.Children(parent.isValid() ? Item(parent) : kNoItem);
    if (static_cast<std::size_t>(row) >= children.size()) {
        return {};
    }
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const {
    const TreeItem item = Item(child);
    if (item == kNoItem) {
        return {};
    }
    return IndexOf(data_.Parent(item));
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const {
    if (!showing_ || (parent.isValid() && parent.column() != 0)) {
        return 0;
    }
    return static_cast<int>(data_.Children(parent.isValid() ? Item(parent) : kNoItem).size());
}

int CategoryTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const {
    const TreeItem item = Item(index);
    if (item == kNoItem) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ToDisplay(data_.Text(item));
    case Qt::FontRole: {
        const ItemLook& look = data_.Look(item);
        // No font lets the view use its own.
        if (look.face.empty()) {
            return {};
        }
        return LookFont(look, QFont());
    }
    case Qt::ForegroundRole: {
        const ItemLook& look = data_.Look(item);
        return QColor(look.r, look.g, look.b);
    }
    case kItemRole:
        return static_cast<qlonglong>(item);
    default:
        return {};
    }
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex& index) const {
    if (Item(index) == kNoItem) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace bidmoor
