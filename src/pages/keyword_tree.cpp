#include "pages/keyword_tree.h"

#include <unordered_set>
#include <vector>

namespace bidmoor {

const KeywordRecordList* KeywordsOf(const CategoryTreeData& tree, TreeItem item) {
    return tree.AttachmentAs<KeywordRecordList>(item);
}

void SetItemKeywords(CategoryTreeData& tree, TreeItem item,
                     std::unique_ptr<KeywordRecordList> list) {
    tree.SetItemAttachment(item, std::move(list));
}

const KeywordRecordList* BuildTopKeywords(CategoryTreeData& tree) {
    const std::vector<TreeItem>& topLevel = tree.TopLevelItems();
    if (topLevel.empty()) {
        return nullptr;
    }
    auto top = std::make_unique<KeywordRecordList>();
    std::unordered_set<std::string_view> taken;
    bool visiting = true;
    // Once the list is full nothing more can join it, so the visit ends there.
    for (std::size_t i = 1; visiting && i < topLevel.size() && top->size() < kTopKeywordsLimit;
         ++i) {
        for (const TreeItem child : tree.Children(topLevel[i])) {
            if (tree.Text(child).empty()) {
                continue;
            }
            const KeywordRecordList* list = KeywordsOf(tree, child);
            if (list == nullptr) {
                visiting = false;
                break;
            }
            if (list->empty()) {
                continue;
            }
            const KeywordRecord& first = list->front();
            if (first.keyword() == kNoKnownKeywords || !taken.insert(first.keyword()).second) {
                continue;
            }
            top->AddReference(first);
            if (top->size() == kTopKeywordsLimit) {
                break;
            }
        }
    }
    // A list a keyword line attached here before any category line is released now; the top list
    // never refers to its records, since the first item's children are not visited.
    const KeywordRecordList* built = top.get();
    SetItemKeywords(tree, topLevel.front(), std::move(top));
    return built;
}

} // namespace bidmoor
