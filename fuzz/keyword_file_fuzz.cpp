// The category keyword file reader: any file gives a tree whose records can all be read, a top
// list of at most 200 records of its subcategories, and its export in both forms.

#include "fuzz_input.h"

#include "base/category_tree_data.h"
#include "keywords/keywords_load.h"
#include "keywords/top_keywords_export.h"
#include "pages/keyword_tree.h"

#include <memory>
#include <string>
#include <string_view>

namespace {

using bidmoor::fuzz::Check;

std::size_t ReadEveryRecord(const bidmoor::CategoryTreeData& tree, bidmoor::TreeItem parent) {
    std::size_t bytes = 0;
    for (const bidmoor::TreeItem item : tree.Children(parent)) {
        Check(tree.Parent(item) == parent, "an item's parent holds it");
        if (const bidmoor::KeywordRecordList* list = bidmoor::KeywordsOf(tree, item)) {
            for (const bidmoor::KeywordRecord* record : *list) {
                bytes += record->keyword().size() + record->searchAddress().size() +
                         record->categoryAddress().size();
            }
        }
        bytes += ReadEveryRecord(tree, item);
    }
    return bytes;
}

// Every record of the tree as "keyword|search|category" lines, in tree order.
void DumpRecords(const bidmoor::CategoryTreeData& tree, bidmoor::TreeItem parent,
                 std::string& out) {
    for (const bidmoor::TreeItem item : tree.Children(parent)) {
        out += tree.Text(item);
        out += '\n';
        if (const bidmoor::KeywordRecordList* list = bidmoor::KeywordsOf(tree, item)) {
            for (const bidmoor::KeywordRecord* record : *list) {
                out.append(record->keyword()).append("|").append(record->searchAddress());
                out.append("|").append(record->categoryAddress()).append("\n");
            }
        }
        DumpRecords(tree, item, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bidmoor::CategoryTreeData tree;
    int categories = 0;
    bidmoor::CategoryFileReader reader(tree, [&categories] { ++categories; });
    std::string body; // as the fetch holds it: each line ended by a line feed
    bidmoor::fuzz::ForEachLine(bidmoor::fuzz::Bytes(data, size), [&](std::string_view line) {
        reader.Line(line);
        body.append(line).append("\n");
    });
    const bidmoor::KeywordRecordList* top = reader.Finish();
    Check(top != nullptr && top->size() <= bidmoor::kTopKeywordsLimit, "a top list of 200 at most");
    Check(tree.Text(tree.TopLevelItems().front()) == bidmoor::kTopKeywordsItem,
          "\"Top 200 Keywords\" comes first");
    // A sub-subcategory without a subcategory stands at the top level too.
    Check(static_cast<int>(tree.TopLevelItems().size()) >= categories + 1,
          "one progress step per category");
    ReadEveryRecord(tree, bidmoor::kNoItem);

    // The same lines as views of the shared body, as the loader reads them: the same records.
    bidmoor::CategoryTreeData sharing;
    {
        const auto shared = std::make_shared<const std::string>(std::move(body));
        bidmoor::CategoryFileReader viewsReader(sharing);
        viewsReader.ShareTextOf(shared);
        std::string_view rest = *shared;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            viewsReader.Line(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        viewsReader.Finish();
    }
    std::string copied;
    std::string viewed;
    DumpRecords(tree, bidmoor::kNoItem, copied);
    DumpRecords(sharing, bidmoor::kNoItem, viewed);
    Check(copied == viewed, "lists of a shared body read as copied ones");
    for (const auto form : {bidmoor::ExportForm::Text, bidmoor::ExportForm::Html}) {
        Check(!bidmoor::RenderTopKeywords(tree, form).empty(), "an export has its headings");
    }
    tree.DeleteAllKeywordItems();
    return 0;
}
