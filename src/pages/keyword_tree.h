#pragma once
// The keyword lists that the items of a category tree carry (and the supplier lists of the
// wholesale tree), and the site's "Top 200 Keywords" list computed from them.

#include "base/category_tree_data.h"
#include "pages/keyword_record.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bidmoor {

inline constexpr std::string_view kTopKeywordsItem = "Top 200 Keywords";
inline constexpr std::string_view kNoKnownKeywords = "*** No Known Keywords ***";
inline constexpr std::size_t kTopKeywordsLimit = 200;

// The item's keyword list, or null when it carries none.
const KeywordRecordList* KeywordsOf(const CategoryTreeData& tree, TreeItem item);
// Attaches `list` to the item, releasing the list attached before (and the records it owned). A
// null list detaches.
void SetItemKeywords(CategoryTreeData& tree, TreeItem item,
                     std::unique_ptr<KeywordRecordList> list);

// Computes the site's top list from the first record of every second-level item under the
// top-level items after the first, attaches it to the first top-level item (releasing what was
// attached there) and returns it. Null when the tree has no item. The top list refers to records
// of the other lists; DeleteAllKeywordItems releases it before them.
const KeywordRecordList* BuildTopKeywords(CategoryTreeData& tree);

// The site's category keyword list: shows one row per record of `list`, in order (null: nothing
// to show). Called on the loader's thread with the top list, and by the tree beside it with the
// list of the item the user chose.
class KeywordListSink : public AttachmentSink {
public:
    virtual void ShowKeywords(const KeywordRecordList* list) = 0;
    // An attachment of another kind shows nothing.
    void ShowAttachment(const TreeAttachment* attachment) final {
        ShowKeywords(dynamic_cast<const KeywordRecordList*>(attachment));
    }
};

} // namespace bidmoor
