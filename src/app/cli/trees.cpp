/*
 * Prints a category tree depth first, an item's own line before its children's. PrintTree starts
 * the recursion at kNoItem, which selects the top-level items, and an item without children ends
 * its branch.
 */
#include "app/cli/trees.h"

#include "pages/keyword_tree.h"

#include <string>

namespace bidmoor::cli {

namespace {

void PrintItems(std::ostream& out, const CategoryTreeData& tree, TreeItem parent, int depth,
                bool counts, bool suppliers) {
    const auto& items = parent == kNoItem ? tree.TopLevelItems() : tree.Children(parent);
    for (const TreeItem item : items) {
        // Two blanks a level: depth 2 gives four, and that item's supplier lines get six.
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        const KeywordRecordList* list = KeywordsOf(tree, item);
        out << indent << tree.Text(item);
        if (counts) {
            // An empty list prints 0, so it stays distinct from a missing one.
            out << '\t' << (list == nullptr ? std::string("-") : std::to_string(list->size()));
        }
        out << '\n';
        if (suppliers && list != nullptr) {
            for (const KeywordRecord* record : *list) {
                out << indent << "  " << record->keyword() << '\t' << record->searchAddress()
                    << '\n';
            }
        }
        PrintItems(out, tree, item, depth + 1, counts, suppliers);
    }
}

} // namespace

void PrintTree(std::ostream& out, const CategoryTreeData& tree, bool counts, bool suppliers) {
    PrintItems(out, tree, kNoItem, 0, counts, suppliers);
}

} // namespace bidmoor::cli
