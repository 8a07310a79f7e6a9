// The wholesale file reader: any file gives a tree of two levels whose supplier records can all be
// read.

#include "fuzz_input.h"

#include "wholesale/wholesale_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    bidmoor::WholesaleTreeData tree;
    bidmoor::WholesaleFileReader reader(tree);
    bidmoor::fuzz::ForEachLine(bidmoor::fuzz::Bytes(data, size),
                               [&reader](std::string_view line) { reader.Line(line); });
    std::size_t bytes = 0;
    auto suppliers = [&](bidmoor::TreeItem item) {
        if (const bidmoor::KeywordRecordList* list = bidmoor::KeywordsOf(tree, item)) {
            Check(list->OwnedCount() == list->size(), "a supplier list owns its records");
            for (const bidmoor::KeywordRecord* record : *list) {
                bytes += record->keyword().size() + record->searchAddress().size();
                Check(record->categoryAddress() == list->front().categoryAddress(),
                      "one category address per list");
            }
            if (!list->empty()) {
                bytes += list->front().categoryAddress().size();
            }
        }
    };
    for (const bidmoor::TreeItem category : tree.TopLevelItems()) {
        suppliers(category);
        for (const bidmoor::TreeItem sub : tree.Children(category)) {
            Check(tree.Children(sub).empty(), "no third level");
            suppliers(sub);
        }
    }
    // A line may be read for an address and for pairs at once, so twice the file at most.
    Check(bytes <= 2 * size, "the lists hold no more text than twice the file");
    return 0;
}
