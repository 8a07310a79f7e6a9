#pragma once
// The data behind a category tree (and the wholesale tree): items in file order with their text,
// look, children and attached keyword list.
//
// Threads: while a load runs, only its loader writes the tree; no view reads it. The loader tells
// the view that the tree is complete through TreeFillSink::TreeFilled (then
// MainWindowServices::LoaderFinished); from then on the tree is read on the GUI thread only, until
// the main window empties it with DeleteAllKeywordItems before the next load.

#include "keywords/keyword_record.h"
#include "web/list_export.h"

#include <cstddef>
#include <cstdint>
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

inline constexpr std::string_view kTopKeywordsItem = "Top 200 Keywords";
inline constexpr std::string_view kNoKnownKeywords = "*** No Known Keywords ***";
inline constexpr std::size_t kTopKeywordsLimit = 200;

// Handle of an item; kNoItem stands for the root (as a parent) and for "none".
using TreeItem = long;
inline constexpr TreeItem kNoItem = -1;

class CCategoryTreeData {
public:
    CCategoryTreeData() = default;
    CCategoryTreeData(const CCategoryTreeData&) = delete;
    CCategoryTreeData& operator=(const CCategoryTreeData&) = delete;

    // Appends an item after the last child of `parent` (kNoItem: at the top level).
    TreeItem InsertItem(std::string text, TreeItem parent = kNoItem);
    void SetItemLook(TreeItem item, ItemLook look);
    // Attaches `list` as the item's data, releasing the list attached before (and the records it
    // owned). A null list detaches.
    void SetItemKeywords(TreeItem item, std::unique_ptr<CKeywordArray> list);

    bool empty() const { return items_.empty(); }
    std::size_t ItemCount() const { return items_.size(); }
    const std::vector<TreeItem>& TopLevelItems() const { return topLevel_; }
    const std::vector<TreeItem>& Children(TreeItem item) const;
    TreeItem Parent(TreeItem item) const;
    const std::string& Text(TreeItem item) const;
    const ItemLook& Look(TreeItem item) const;
    // The item's keyword list, or null when it carries none.
    const CKeywordArray* Keywords(TreeItem item) const;
    // The child of `parent` named `text`, or kNoItem.
    TreeItem FindChild(TreeItem parent, std::string_view text) const;

    // Computes the site's top list from the first record of every second-level item under the
    // top-level items after the first, attaches it to the first top-level item (releasing what
    // was attached there) and returns it. Null when the tree has no item.
    const CKeywordArray* BuildTopKeywords();

    // Releases every keyword list and every record and deletes all items. Views must drop the
    // record pointers they show before (or as) this runs.
    void DeleteAllKeywordItems();

    // Writes the first top-level item's list (whatever is selected) in the form the file name's
    // extension selects. Without a list, the headings only.
    ExportResult ExportTopKeywords(const std::string& path) const;
    std::string RenderTopKeywords(ExportForm form) const;

private:
    struct Item {
        std::string text;
        ItemLook look;
        TreeItem parent = kNoItem;
        std::vector<TreeItem> children;
        std::unique_ptr<CKeywordArray> keywords;
    };

    Item& At(TreeItem item);
    const Item& At(TreeItem item) const;
    std::vector<TopKeywordExportRow> TopKeywordRows() const;

    std::vector<Item> items_;
    std::vector<TreeItem> topLevel_;
};

// The view's side of a loader: called on the loader's thread once the tree is complete, before
// the loader reports LoaderFinished. The desktop program rebuilds and redraws the view from the
// tree here (a blocking call onto the GUI thread).
class TreeFillSink {
public:
    virtual ~TreeFillSink() = default;
    virtual void TreeFilled(const CCategoryTreeData& tree) = 0;
};

// The site's category keyword list: shows one row per record of `list`, in order (null: nothing
// to show). Called on the loader's thread with the top list.
class KeywordListSink {
public:
    virtual ~KeywordListSink() = default;
    virtual void ShowKeywords(const CKeywordArray* list) = 0;
};

} // namespace bidmoor
