#pragma once
// The data behind a category tree (and the wholesale tree): items in file order with their text,
// look, children and attached list. What an item's list holds is the subsystem's business: the
// tree keeps it as a TreeAttachment, releases it with the item and hands it back unchanged.
//
// Threads: while a load runs, only its loader writes the tree; no view reads it. The loader tells
// the view that the tree is complete through TreeFillSink::TreeFilled (then reports to its load);
// from then on the tree is read on the GUI thread only, until the main window empties it with
// DeleteAllKeywordItems before the next load.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// The colour and font an item is painted in. An empty face means the tree's own font.
struct ItemLook {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::string face;
    int height = 0;
    int weight = 0; // 0: the default weight
    bool italic = false;

    bool operator==(const ItemLook&) const = default;
};

// Categories and "Top 200 Keywords": blue Arial 17 bold.
ItemLook CategoryLook();
// Subcategories and sub-subcategories: blue Arial 17 italic, default weight.
ItemLook SubcategoryLook();

// The list an item carries (a keyword list, a supplier list): made by a subsystem, owned by the
// tree once attached.
class TreeAttachment {
public:
    TreeAttachment() = default;
    TreeAttachment(const TreeAttachment&) = delete;
    TreeAttachment& operator=(const TreeAttachment&) = delete;
    virtual ~TreeAttachment() = default;
};

// Handle of an item; kNoItem stands for the root (as a parent) and for "none".
using TreeItem = long;
inline constexpr TreeItem kNoItem = -1;

class CategoryTreeData {
public:
    CategoryTreeData() = default;
    CategoryTreeData(const CategoryTreeData&) = delete;
    CategoryTreeData& operator=(const CategoryTreeData&) = delete;

    // Appends an item after the last child of `parent` (kNoItem: at the top level).
    TreeItem InsertItem(std::string text, TreeItem parent = kNoItem);
    void SetItemLook(TreeItem item, ItemLook look);
    // Attaches `attachment` to the item, releasing the one attached before. Null detaches.
    void SetItemAttachment(TreeItem item, std::unique_ptr<TreeAttachment> attachment);

    bool empty() const { return items_.empty(); }
    std::size_t ItemCount() const { return items_.size(); }
    const std::vector<TreeItem>& TopLevelItems() const { return topLevel_; }
    const std::vector<TreeItem>& Children(TreeItem item) const;
    TreeItem Parent(TreeItem item) const;
    const std::string& Text(TreeItem item) const;
    const ItemLook& Look(TreeItem item) const;
    // The item's attachment, or null when it carries none.
    const TreeAttachment* Attachment(TreeItem item) const;
    // The item's attachment as the subsystem's type; null without one or of another type.
    template <typename List> const List* AttachmentAs(TreeItem item) const {
        return dynamic_cast<const List*>(Attachment(item));
    }
    // The child of `parent` named `text`, or kNoItem.
    TreeItem FindChild(TreeItem parent, std::string_view text) const;

    // Releases every attachment and deletes all items. The first top-level item's attachment
    // goes first, so that it may refer to what the others own; the rest is freed on the release
    // thread. Views must drop whatever they show of the attachments before (or as) this runs.
    void DeleteAllKeywordItems();

private:
    struct Item {
        std::string text;
        TreeItem parent = kNoItem;
        std::vector<TreeItem> children;
        std::unique_ptr<TreeAttachment> attachment;
        std::uint32_t look = 0; // in looks_
    };

    Item& At(TreeItem item);
    const Item& At(TreeItem item) const;

    // A deque: a growing tree of tens of thousands of items is never moved, nor held twice while
    // it grows.
    std::deque<Item> items_;
    std::vector<TreeItem> topLevel_;
    // Each distinct look once (a tree has two or three), the default first; a deque, so that a
    // look handed out stays where it is.
    std::deque<ItemLook> looks_{ItemLook{}};
};

// The view's side of a loader: called on the loader's thread once the tree is complete, before
// the loader reports to its load. The desktop program has the view rebuilt and redrawn from the
// tree on the GUI thread (posted; the loader does not wait).
class TreeFillSink {
public:
    virtual ~TreeFillSink() = default;
    virtual void TreeFilled(const CategoryTreeData& tree) = 0;
};

// The list beside a tree: shows the attachment of the item the user chose, or nothing (null),
// which is also how it is told to drop what it shows before the attachments are released.
class AttachmentSink {
public:
    virtual ~AttachmentSink() = default;
    virtual void ShowAttachment(const TreeAttachment* attachment) = 0;
};

} // namespace bidmoor
