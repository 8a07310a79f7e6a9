/*
 * Keeps the tree as one flat deque in which a TreeItem is simply an index, so parents and children
 * refer to each other by number. A loader appends with InsertItem, then dresses the returned item
 * through SetItemLook and SetItemAttachment. Item lookups go through At, which checks the handle.
 * Handles hold until DeleteAllKeywordItems, after which numbering starts again at 0.
 */
#include "base/category_tree_data.h"

#include "base/background_release.h"

#include <stdexcept>

namespace bidmoor {

ItemLook CategoryLook() {
    return {0, 0, 255, "Arial", 17, 700, false};
}

ItemLook SubcategoryLook() {
    return {0, 0, 255, "Arial", 17, 0, true};
}

CategoryTreeData::Item& CategoryTreeData::At(TreeItem item) {
    // kNoItem is -1 and throws too, so callers that accept the root test for it first.
    if (item < 0 || static_cast<std::size_t>(item) >= items_.size()) {
        throw std::out_of_range("no such tree item");
    }
    return items_[static_cast<std::size_t>(item)];
}

const CategoryTreeData::Item& CategoryTreeData::At(TreeItem item) const {
    return const_cast<CategoryTreeData*>(this)->At(item);
}

TreeItem CategoryTreeData::InsertItem(std::string text, TreeItem parent) {
    if (parent != kNoItem) {
        // Checked before the append: a parent equal to the new index would otherwise exist by
        // then, and the item would become its own child.
        At(parent); // the parent must exist
    }
    const auto item = static_cast<TreeItem>(items_.size());
    Item& added = items_.emplace_back();
    added.text = std::move(text);
    added.parent = parent;
    if (parent == kNoItem) {
        topLevel_.push_back(item);
    } else {
        At(parent).children.push_back(item);
    }
    return item;
}

void CategoryTreeData::SetItemLook(TreeItem item, ItemLook look) {
    Item& target = At(item);
    // Index 0 is the default look, so the first different one gets 1, and setting it again finds 1
    // and adds nothing.
    std::size_t index = 0;
    while (index < looks_.size() && !(looks_[index] == look)) {
        ++index;
    }
    if (index == looks_.size()) {
        looks_.push_back(std::move(look));
    }
    target.look = static_cast<std::uint32_t>(index);
}

void CategoryTreeData::SetItemAttachment(TreeItem item,
                                         std::unique_ptr<TreeAttachment> attachment) {
    At(item).attachment = std::move(attachment);
}

const std::vector<TreeItem>& CategoryTreeData::Children(TreeItem item) const {
    return item == kNoItem ? topLevel_ : At(item).children;
}

TreeItem CategoryTreeData::Parent(TreeItem item) const {
    return At(item).parent;
}

const std::string& CategoryTreeData::Text(TreeItem item) const {
    return At(item).text;
}

const ItemLook& CategoryTreeData::Look(TreeItem item) const {
    return looks_[At(item).look];
}

const TreeAttachment* CategoryTreeData::Attachment(TreeItem item) const {
    return At(item).attachment.get();
}

TreeItem CategoryTreeData::FindChild(TreeItem parent, std::string_view text) const {
    // Exact match in insertion order; of children with equal text the earliest wins.
    for (const TreeItem child : Children(parent)) {
        if (At(child).text == text) {
            return child;
        }
    }
    return kNoItem;
}

void CategoryTreeData::DeleteAllKeywordItems() {
    if (!topLevel_.empty()) {
        At(topLevel_.front()).attachment.reset();
    }
    topLevel_.clear();
    // Tens of thousands of items with their lists take a while to free: not on this thread.
    if (!items_.empty()) {
        auto released = std::make_shared<std::deque<Item>>();
        // The swap leaves items_ empty at once, ready for the next load. The looks stay.
        released->swap(items_);
        ReleaseInBackground(std::move(released));
    }
}

} // namespace bidmoor
