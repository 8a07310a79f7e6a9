/*
 * Stores a tree as one flat vector of items in which a handle is simply an index, with parent and
 * child links kept as handles. A loader inserts parents before their children and attaches keyword
 * lists; BuildTopKeywords then gathers the first record of each eligible subcategory into a list
 * on the first top-level item. The export methods read that list back. The top list only refers to
 * records owned elsewhere in the tree, which dictates the order of release.
 */
#include "keywords/category_tree_data.h"

#include <stdexcept>
#include <unordered_set>

namespace bidmoor {

ItemLook CategoryLook() {
    return {0, 0, 255, "Arial", 17, 700, false};
}

ItemLook SubcategoryLook() {
    return {0, 0, 255, "Arial", 17, 0, true};
}

// Turns a handle into its item. With three items, 0 to 2 pass, while 3 and kNoItem (-1) throw. The
// reference lasts only until the next insertion, which may move the items.
CCategoryTreeData::Item& CCategoryTreeData::At(TreeItem item) {
    if (item < 0 || static_cast<std::size_t>(item) >= items_.size()) {
        throw std::out_of_range("no such tree item");
    }
    return items_[static_cast<std::size_t>(item)];
}

const CCategoryTreeData::Item& CCategoryTreeData::At(TreeItem item) const {
    return const_cast<CCategoryTreeData*>(this)->At(item);
}

TreeItem CCategoryTreeData::InsertItem(std::string text, TreeItem parent) {
    if (parent != kNoItem) {
        // Checked before anything is stored, so a bad parent throws with the tree unchanged.
        At(parent); // the parent must exist
    }
    const auto item = static_cast<TreeItem>(items_.size());
    Item added;
    added.text = std::move(text);
    added.parent = parent;
    items_.push_back(std::move(added));
    if (parent == kNoItem) {
        topLevel_.push_back(item);
    } else {
        // The parent is looked up afresh because push_back may have moved it.
        At(parent).children.push_back(item);
    }
    return item;
}

void CCategoryTreeData::SetItemLook(TreeItem item, ItemLook look) {
    At(item).look = std::move(look);
}

void CCategoryTreeData::SetItemKeywords(TreeItem item, std::unique_ptr<CKeywordArray> list) {
    At(item).keywords = std::move(list);
}

const std::vector<TreeItem>& CCategoryTreeData::Children(TreeItem item) const {
    return item == kNoItem ? topLevel_ : At(item).children;
}

TreeItem CCategoryTreeData::Parent(TreeItem item) const {
    return At(item).parent;
}

const std::string& CCategoryTreeData::Text(TreeItem item) const {
    return At(item).text;
}

const ItemLook& CCategoryTreeData::Look(TreeItem item) const {
    return At(item).look;
}

const CKeywordArray* CCategoryTreeData::Keywords(TreeItem item) const {
    return At(item).keywords.get();
}

TreeItem CCategoryTreeData::FindChild(TreeItem parent, std::string_view text) const {
    for (const TreeItem child : Children(parent)) {
        if (At(child).text == text) {
            return child;
        }
    }
    return kNoItem;
}

const CKeywordArray* CCategoryTreeData::BuildTopKeywords() {
    if (topLevel_.empty()) {
        return nullptr;
    }
    auto top = std::make_unique<CKeywordArray>();
    std::unordered_set<std::string_view> taken;
    bool visiting = true;
    // Starts at 1 because the first top-level item receives the result. First keywords "lamp",
    // "vase", "lamp" in three subcategories give two records, in tree order.
    for (std::size_t i = 1; visiting && i < topLevel_.size(); ++i) {
        for (const TreeItem child : At(topLevel_[i]).children) {
            const Item& sub = At(child);
            if (sub.text.empty()) {
                continue;
            }
            // A named subcategory without a list ends the whole scan, not just this category; what
            // was gathered so far is kept. An empty list, by contrast, is only skipped.
            if (!sub.keywords) {
                visiting = false;
                break;
            }
            if (sub.keywords->empty()) {
                continue;
            }
            const CKeywordRecord& first = sub.keywords->front();
            // The placeholder is tested first, so it never enters the set; a keyword seen before
            // fails the insert.
            if (first.keyword() == kNoKnownKeywords || !taken.insert(first.keyword()).second) {
                continue;
            }
            if (top->size() < kTopKeywordsLimit) {
                top->AddReference(first);
            }
        }
    }
    // A list a keyword line attached here before any category line is released now; the top list
    // never refers to its records, since the first item's children are not visited.
    Item& first = At(topLevel_.front());
    first.keywords = std::move(top);
    return first.keywords.get();
}

void CCategoryTreeData::DeleteAllKeywordItems() {
    // The first item's list only refers to records of the others: release it first so that it
    // never outlives them.
    if (!topLevel_.empty()) {
        At(topLevel_.front()).keywords.reset();
    }
    // Handles start again at 0 after this, so one kept from the old tree could name a different
    // item in the next.
    topLevel_.clear();
    items_.clear();
}

// Copies the texts of whatever list the first item carries; it does not build the top list, so
// BuildTopKeywords has to run first.
std::vector<TopKeywordExportRow> CCategoryTreeData::TopKeywordRows() const {
    std::vector<TopKeywordExportRow> rows;
    if (topLevel_.empty()) {
        return rows;
    }
    if (const CKeywordArray* list = At(topLevel_.front()).keywords.get()) {
        rows.reserve(list->size());
        for (const CKeywordRecord* record : *list) {
            rows.push_back({std::string(record->keyword()), std::string(record->searchAddress())});
        }
    }
    return rows;
}

ExportResult CCategoryTreeData::ExportTopKeywords(const std::string& path) const {
    // The qualifier is needed because the member of the same name hides the free function.
    return bidmoor::ExportTopKeywords(path, TopKeywordRows());
}

std::string CCategoryTreeData::RenderTopKeywords(ExportForm form) const {
    return bidmoor::RenderTopKeywords(form, TopKeywordRows());
}

} // namespace bidmoor
