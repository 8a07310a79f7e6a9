// The category keyword file reader: any file gives a tree whose records can all be read, a top
// list of at most 200 records of its subcategories, and its export in both forms.

#include "fuzz_input.h"

#include "controls/category_tree_data.h"
#include "keywords/keyword_tree.h"
#include "keywords/keywords_thread.h"

namespace {

using bidmoor::fuzz::Check;

std::size_t ReadEveryRecord(const bidmoor::CCategoryTreeData& tree, bidmoor::TreeItem parent) {
    std::size_t bytes = 0;
    for (const bidmoor::TreeItem item : tree.Children(parent)) {
        Check(tree.Parent(item) == parent, "an item's parent holds it");
        if (const bidmoor::CKeywordArray* list = bidmoor::KeywordsOf(tree, item)) {
            for (const bidmoor::CKeywordRecord* record : *list) {
                bytes += record->keyword().size() + record->searchAddress().size() +
                         record->categoryAddress().size();
            }
        }
        bytes += ReadEveryRecord(tree, item);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bidmoor::CCategoryTreeData tree;
    int categories = 0;
    bidmoor::CategoryFileReader reader(tree, [&categories] { ++categories; });
    bidmoor::fuzz::ForEachLine(bidmoor::fuzz::Bytes(data, size),
                               [&reader](std::string_view line) { reader.Line(line); });
    const bidmoor::CKeywordArray* top = reader.Finish();
    Check(top != nullptr && top->size() <= bidmoor::kTopKeywordsLimit, "a top list of 200 at most");
    Check(tree.Text(tree.TopLevelItems().front()) == bidmoor::kTopKeywordsItem,
          "\"Top 200 Keywords\" comes first");
    // A sub-subcategory without a subcategory stands at the top level too.
    Check(static_cast<int>(tree.TopLevelItems().size()) >= categories + 1,
          "one progress step per category");
    ReadEveryRecord(tree, bidmoor::kNoItem);
    for (const auto form : {bidmoor::ExportForm::Text, bidmoor::ExportForm::Html}) {
        Check(!bidmoor::RenderTopKeywords(tree, form).empty(), "an export has its headings");
    }
    tree.DeleteAllKeywordItems();
    return 0;
}
